#pragma once

// Text on the console in UTF-8, whatever the system's own code page, so that the readings' "°C"
// and file names in any letters print as they are. Holds for the rest of the run; the console is
// left as it was found when the program ends. Output to a file or a pipe is UTF-8 anyway.
void UseUtf8Console();
