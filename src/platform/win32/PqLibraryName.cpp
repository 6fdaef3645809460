#include "platform/PqLibraryName.h"

const char* PqLibraryName() { return "LIBPQ.DLL"; }
