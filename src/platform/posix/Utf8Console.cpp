#include "platform/Utf8Console.h"

// Terminals here take the program's UTF-8 as it is.
void UseUtf8Console() {}
