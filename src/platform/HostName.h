#pragma once

#include <string>

// The name of this computer on the network (UTF-8), or an empty text when it cannot be read.
std::string HostName();
