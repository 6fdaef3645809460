#include "base/ErrorLog.h"

#include "base/LineEnd.h"
#include "base/LocalTime.h"
#include "base/OleDate.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <system_error>
#include <utility>

#if !defined(TRACER_VERSION_MAJOR) || !defined(TRACER_VERSION_MINOR) || \
    !defined(TRACER_VERSION_REVISION)
#error "The program version (TRACER_VERSION_MAJOR/MINOR/REVISION) must be defined by the build"
#endif

namespace {

// The pieces of one log entry, exactly as service staff expect to read them.
constexpr const char* kTab = "\t";
constexpr const char* kErrorLabel = "Error = ";
constexpr const char* kTimeLabel = "Time =";
constexpr const char* kFormLabel = "Form = ";
constexpr const char* kSubLabel = "Sub = ";
constexpr const char* kLineLabel = "Line = ";
constexpr const char* kOpenFormsLabel = "Open Forms = ";

}  // namespace

std::string ProgramVersionText() {
    return std::to_string(TRACER_VERSION_MAJOR) + "." + std::to_string(TRACER_VERSION_MINOR) + "." +
           std::to_string(TRACER_VERSION_REVISION);
}

ErrorLog::ErrorLog(std::filesystem::path folder, LocalTime& localTime)
    : folder_(std::move(folder)), localTime_(localTime) {}

void ErrorLog::LogError(const std::string& formName, const std::string& subName,
                        std::int16_t line, const std::string& errorText) {
    if (errorText.empty() || folder_.empty()) return;
    // The log is the end of every error path: nothing that goes wrong here reaches the caller.
    try {
        std::string entry;
        entry += kCrLf;
        entry += kErrorLabel + errorText + kCrLf;
        entry += std::string(kTab) + kTimeLabel + OleDate::format(localTime_.now()) + kTab +
                 ProgramVersionText() + kCrLf;
        entry += std::string(kTab) + kFormLabel + formName + kTab + kSubLabel + subName + kTab +
                 kLineLabel + std::to_string(line) + kCrLf;
        entry += std::string(kTab) + kOpenFormsLabel;
        for (const std::string& name : openForms_) entry += name + " ";
        entry += kCrLf;

        std::error_code error;
        if (!std::filesystem::is_directory(folder_, error)) {
            if (!std::filesystem::create_directories(folder_, error)) return;
            std::filesystem::permissions(folder_, std::filesystem::perms::owner_all, error);
        }
        // Something else in the log's place (a FIFO would block the program, a device would take
        // the text) is left alone.
        const std::filesystem::file_type type = std::filesystem::status(path(), error).type();
        if (type != std::filesystem::file_type::regular &&
            type != std::filesystem::file_type::not_found) {
            return;
        }
        makeRoomFor(entry.size());
        // Opened for each entry and closed at once, so consecutive entries never interleave.
        std::ofstream file(path(), std::ios::binary | std::ios::app);
        if (!file) return;
        file.write(entry.data(), static_cast<std::streamsize>(entry.size()));
    } catch (...) {
        // The entry is lost; the caller carries on.
    }
}

void ErrorLog::makeRoomFor(std::uintmax_t entryBytes) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path(), error);
    if (error || size == 0 || size + entryBytes <= kErrorLogLimitBytes) return;
    // The older log goes first: a rename does not replace a file on every system.
    std::filesystem::remove(oldPath(), error);
    std::filesystem::rename(path(), oldPath(), error);
}

std::string LogExcerpt(const std::string& text) {
    std::size_t cut = text.size();
    if (cut > kLogExcerptLength) {
        cut = kLogExcerptLength;
        // Back to the start of the character the cut would split (a UTF-8 character has at most
        // three bytes after its first).
        const std::size_t lowest = kLogExcerptLength - 3;
        while (cut > lowest && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    }
    std::string excerpt;
    for (std::size_t i = 0; i < cut; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            excerpt += escaped;
        } else {
            excerpt += static_cast<char>(c);
        }
    }
    if (cut < text.size()) excerpt += "... (" + std::to_string(text.size()) + " bytes)";
    return excerpt;
}
