#pragma once

#include <string>

// upgrade FILE: the file is read and checked as the load will import it, before any port is
// opened, so that a file that cannot be loaded is refused without a word to the tracer. Empty
// when the file would be loaded, else why not (a sentence naming the file).
std::string UpgradeFileProblem(const std::string& file);
