#include "platform/ProgramFolder.h"

#include <system_error>

std::filesystem::path ProgramFolder(const char* argv0) {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) return self.parent_path();
    if (argv0 == nullptr) return std::filesystem::current_path(ec);
    return std::filesystem::absolute(argv0, ec).parent_path();
}
