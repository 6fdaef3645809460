#include "control/HexFolderMemory.h"

#include "base/RegularFile.h"

#include <fstream>
#include <system_error>

namespace {
const char* const kSection = "[Upgrade]";
const char* const kKey = "LastHexFolder=";
constexpr std::uintmax_t kMaximumSize = 64 * 1024;  // a settings file is small
}  // namespace

HexFolderMemory::HexFolderMemory(std::filesystem::path settingsFolder)
    : file_(settingsFolder.empty() ? std::filesystem::path() : settingsFolder / kFileName) {}

std::filesystem::path HexFolderMemory::folder() const {
    if (file_.empty()) return {};
    const FileContents contents = ReadRegularFile(file_, kMaximumSize);
    if (contents.error != FileReadError::None) return {};
    const std::string key = kKey;
    std::size_t start = 0;
    while (start < contents.bytes.size()) {
        std::size_t end = contents.bytes.find_first_of("\r\n", start);
        if (end == std::string::npos) end = contents.bytes.size();
        const std::string line = contents.bytes.substr(start, end - start);
        start = end + 1;
        if (line.compare(0, key.size(), key) != 0) continue;
        const std::filesystem::path kept = std::filesystem::u8path(line.substr(key.size()));
        std::error_code ec;
        if (kept.is_absolute() && std::filesystem::is_directory(kept, ec)) return kept;
        return {};
    }
    return {};
}

bool HexFolderMemory::keep(const std::filesystem::path& folder) const {
    if (file_.empty() || folder.empty()) return false;
    const std::string text = folder.u8string();
    // A name with a line break cannot be kept on one line.
    if (text.find_first_of("\r\n") != std::string::npos) return false;
    std::error_code ec;
    std::filesystem::create_directories(file_.parent_path(), ec);
    // Written beside the file and then put in its place, so that a run that stops half-way
    // leaves the old file whole.
    std::filesystem::path fresh = file_;
    fresh += ".new";
    {
        std::ofstream out(fresh, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << kSection << '\n' << kKey << text << '\n';
        if (!out.flush()) return false;
    }
    std::filesystem::rename(fresh, file_, ec);
    if (!ec) return true;
    std::filesystem::remove(fresh, ec);
    return false;
}

void HexFolderMemory::operationEnded(const OperationReport& report) {
    if (report.operation != Operation::Upgrade || report.hexFile.empty()) return;
    const std::filesystem::path chosen = std::filesystem::u8path(report.hexFile);
    if (chosen.has_parent_path()) keep(chosen.parent_path());
}
