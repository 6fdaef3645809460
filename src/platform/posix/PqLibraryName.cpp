#include "platform/PqLibraryName.h"

const char* PqLibraryName() { return "libpq.so.5"; }
