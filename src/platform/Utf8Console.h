#pragma once

// Text that the program writes to std::cout and std::cerr in UTF-8 reaches a console as the
// letters it stands for, whatever the system's own code page: the readings' "°C" and file names
// in any letters print as they are. Output to a file or a pipe gets the UTF-8 bytes unchanged.
// Called once at start-up; holds for the rest of the run.
void UseUtf8Console();
