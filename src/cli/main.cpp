#include "cli/CliMain.h"

#include <QCoreApplication>

#include <filesystem>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
// The program's folder, where "Interface.ini", "Battery.ini" and "ErrLog.txt" live.
std::filesystem::path ProgramFolder(const char* argv0) {
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) return self.parent_path();
    return std::filesystem::absolute(argv0, ec).parent_path();
}
}  // namespace

int main(int argc, char** argv) {
    // The serial ports want a Qt application object on this thread; no event loop runs.
    QCoreApplication application(argc, argv);
    std::vector<std::string> args(argv + 1, argv + argc);
    return CliMain(args, std::cout, std::cerr, std::cin, ProgramFolder(argv[0]));
}
