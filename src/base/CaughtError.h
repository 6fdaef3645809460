#pragma once

#include <string>

// The description of the exception being handled: its what() text, or "Unknown error" for an
// exception of no standard type. Call it only inside a catch block.
std::string CaughtErrorText();
