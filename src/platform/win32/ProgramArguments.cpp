#include "platform/ProgramArguments.h"

#include "platform/win32/WideText.h"

#include <windows.h>
#include <shellapi.h>

#include <cwchar>

// main's arguments are in the system's code page, which cannot hold every letter; the wide
// command line can.
std::vector<std::string> ProgramArguments(int argc, char** argv) {
    int count = 0;
    LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (wide == nullptr) {
        if (argc < 1 || argv == nullptr) return {};
        return std::vector<std::string>(argv + 1, argv + argc);
    }
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i) arguments.push_back(Utf8FromWide(wide[i], std::wcslen(wide[i])));
    ::LocalFree(wide);
    return arguments;
}
