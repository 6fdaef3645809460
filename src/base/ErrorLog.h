#pragma once

#include "base/FormName.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class LocalTime;

// The name of the error log file, and of the one it is renamed to once it is full.
inline constexpr const char* kErrorLogFileName = "ErrLog.txt";
inline constexpr const char* kOldErrorLogFileName = "ErrLog.old.txt";
// The most the log holds: an entry that would take it past this begins a new log, the full one
// kept as ErrLog.old.txt (in place of an older one).
inline constexpr std::uintmax_t kErrorLogLimitBytes = 1024 * 1024;

// The append-only error log "ErrLog.txt" in the folder given: the program's own folder, or the
// user's data folder for an installed program. Caught run-time errors are written here for
// service staff; nothing of it is shown to the operator. A folder that does not exist yet is
// created, for its user alone, when the first entry is written; with no folder (an installed
// program whose user has no home) entries are lost. Whatever keeps a reference to a log (a
// driver, the settings readers) must not outlive it.
class ErrorLog {
public:
    ErrorLog(std::filesystem::path folder, LocalTime& localTime);

    // One entry per call; an empty error text writes nothing. Never fails: an entry that cannot
    // be written is lost and the caller carries on. The log is appended to only while it is a
    // regular file (or not there yet): never to a folder, FIFO or device in its place.
    void LogError(const std::string& formName, const std::string& subName, std::int16_t line,
                  const std::string& errorText);

    // The names written after "Open Forms = " (the window registers itself).
    void setOpenForms(std::vector<std::string> names) { openForms_ = std::move(names); }

    const std::filesystem::path& folder() const { return folder_; }
    std::filesystem::path path() const { return folder_ / kErrorLogFileName; }
    std::filesystem::path oldPath() const { return folder_ / kOldErrorLogFileName; }

private:
    std::filesystem::path folder_;
    LocalTime& localTime_;
    std::vector<std::string> openForms_{kFormName};

    // Renames a log that `entryBytes` more would take past the limit to ErrLog.old.txt.
    void makeRoomFor(std::uintmax_t entryBytes);
};

// The program's version as written into the log: "1.0.1".
std::string ProgramVersionText();

// A piece of a file or setting quoted in an entry: control characters written as \xNN, and
// a text longer than LogExcerptLength bytes cut there (never inside a UTF-8 character) with
// "..." and its whole length after it, so that one bad line cannot flood the log.
constexpr std::size_t kLogExcerptLength = 200;
std::string LogExcerpt(const std::string& text);
