#include "platform/Utf8Console.h"

#include <windows.h>

#include <cstdlib>

namespace {
// The console's output code page when the program started; 0 without a console.
UINT originalOutputPage = 0;

void RestoreOutputPage() {
    if (originalOutputPage != 0) ::SetConsoleOutputCP(originalOutputPage);
}
}  // namespace

void UseUtf8Console() {
    if (originalOutputPage != 0) return;
    originalOutputPage = ::GetConsoleOutputCP();
    if (originalOutputPage == 0 || originalOutputPage == CP_UTF8) return;
    if (::SetConsoleOutputCP(CP_UTF8)) std::atexit(RestoreOutputPage);
}
