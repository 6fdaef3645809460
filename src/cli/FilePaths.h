#pragma once

#include <iosfwd>

struct FileLocations;

// What "tracer-cli --paths" prints: whether the program is installed or portable, where each
// settings file is looked for and which one is read, and where the error log is written.
void PrintFileLocations(std::ostream& out, const FileLocations& files);
