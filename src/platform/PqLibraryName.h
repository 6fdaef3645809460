#pragma once

// The name PostgreSQL's client library is loaded by at run time: its Unix soname, or on Windows
// the DLL looked for beside the program (and in the system's folders).
const char* PqLibraryName();
