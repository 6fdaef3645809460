#include "link/backends/InterfaceSettings.h"

#include "base/ErrorLog.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace {

constexpr const char* kSectionName = "interface";  // compared without regard to case
constexpr const char* kRecordsSectionName = "records";
constexpr const char* kLogModuleName = "Interface";
constexpr const char* kLogProcedureName = "ReadInterfaceSettings";

// A settings file is a few lines; anything larger is not one.
constexpr std::uintmax_t kMaxSettingsBytes = 64 * 1024;
// Skipped lines with an entry of their own in one reading; the rest are only counted.
constexpr int kMaxLoggedLines = 30;

// The block of eight product IDs must stay inside the 16-bit range.
constexpr unsigned long kMaxProductIdBase = 0xFFFFu - 7u;

std::string Trim(const std::string& text) {
    const auto isBlank = [](unsigned char c) { return c == ' ' || c == '\t'; };
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isBlank(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && isBlank(static_cast<unsigned char>(text[end - 1]))) --end;
    return text.substr(begin, end - begin);
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// A product ID: hexadecimal after 0x, otherwise decimal; digits only, no sign.
std::optional<std::uint16_t> ParseProductIdBase(const std::string& text) {
    int radix = 10;
    std::string digits = text;
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        radix = 16;
        digits = digits.substr(2);
    }
    if (digits.empty() || digits.size() > 8) return std::nullopt;
    unsigned long value = 0;
    for (const char c : digits) {
        const unsigned char u = static_cast<unsigned char>(c);
        unsigned long digit;
        if (std::isdigit(u)) {
            digit = static_cast<unsigned long>(u - '0');
        } else if (radix == 16 && std::isxdigit(u)) {
            digit = static_cast<unsigned long>(std::tolower(u) - 'a' + 10);
        } else {
            return std::nullopt;
        }
        value = value * static_cast<unsigned long>(radix) + digit;
    }
    if (value > kMaxProductIdBase) return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

std::optional<InterfaceSettings::Driver> ParseDriver(const std::string& text) {
    const std::string name = Lower(text);
    if (name == "auto") return InterfaceSettings::Driver::Auto;
    if (name == "d2xx") return InterfaceSettings::Driver::D2xx;
    if (name == "serial") return InterfaceSettings::Driver::Serial;
    return std::nullopt;
}

std::optional<Pacing> ParsePacing(const std::string& text) {
    const std::string name = Lower(text);
    if (name == "standard") return Pacing::Standard;
    if (name == "fast") return Pacing::Fast;
    return std::nullopt;
}

// The error log's step number: the line of the file, as far as it fits.
std::int16_t LineNumber(std::size_t line) {
    return static_cast<std::int16_t>(
        std::min<std::size_t>(line, static_cast<std::size_t>(std::numeric_limits<std::int16_t>::max())));
}

// A piece of the file as the log quotes it: in double quotes, cut short when long.
std::string Quoted(const std::string& text) { return "\"" + LogExcerpt(text) + "\""; }

bool HasControlCharacter(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const unsigned char u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F;
    });
}

// The error-log entries about skipped lines of one reading of the file: the first
// MaxLoggedLines get an entry each, the others are counted into one entry at the end.
class BadLines {
public:
    explicit BadLines(ErrorLog& log) : log_(log) {}

    void skip(std::size_t lineNumber, const std::string& what) {
        if (logged_ >= kMaxLoggedLines) {
            ++unlogged_;
            return;
        }
        ++logged_;
        log_.LogError(kLogModuleName, kLogProcedureName, LineNumber(lineNumber),
                      std::string(kInterfaceSettingsFileName) + " line " + std::to_string(lineNumber) +
                          " skipped: " + what);
    }

    void finish() {
        if (unlogged_ == 0) return;
        log_.LogError(kLogModuleName, kLogProcedureName, 0,
                      std::string(kInterfaceSettingsFileName) + ": " + std::to_string(unlogged_) +
                          " more lines skipped without an entry of their own");
    }

private:
    ErrorLog& log_;
    int logged_ = 0;
    std::size_t unlogged_ = 0;
};

}  // namespace

InterfaceSettings ReadInterfaceSettings(const std::filesystem::path& folder, ErrorLog& log) {
    InterfaceSettings settings;
    const FileContents file = ReadRegularFile(folder / kInterfaceSettingsFileName, kMaxSettingsBytes);
    settings.fileError = file.error;
    if (file.error == FileReadError::NotFound) return settings;
    if (file.error != FileReadError::None) {
        log.LogError(kLogModuleName, kLogProcedureName, 0,
                     std::string(kInterfaceSettingsFileName) + " " + FileReadErrorText(file.error) +
                         "; the defaults apply.");
        return settings;
    }

    BadLines bad(log);
    enum class Where { BeforeSections, Interface, Records, OtherSection };
    Where where = Where::BeforeSections;
    std::size_t lineNumber = 0;
    for (std::size_t begin = 0; begin < file.bytes.size();) {
        std::size_t end = file.bytes.find('\n', begin);
        if (end == std::string::npos) end = file.bytes.size();
        std::string raw = file.bytes.substr(begin, end - begin);
        begin = end + 1;
        ++lineNumber;
        if (lineNumber == 1 && raw.compare(0, 3, "\xEF\xBB\xBF") == 0) raw.erase(0, 3);
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        const std::string line = Trim(raw);
        if (line.empty() || line[0] == ';') continue;

        if (line[0] == '[') {
            if (line.back() != ']' || line.size() < 3) {
                bad.skip(lineNumber, "malformed section header " + Quoted(line));
                continue;
            }
            const std::string section = Lower(Trim(line.substr(1, line.size() - 2)));
            where = section == kSectionName          ? Where::Interface
                    : section == kRecordsSectionName ? Where::Records
                                                     : Where::OtherSection;
            continue;
        }

        const std::size_t equals = line.find('=');
        if (equals == std::string::npos || equals == 0) {
            bad.skip(lineNumber, "malformed line " + Quoted(line));
            continue;
        }
        const std::string key = Trim(line.substr(0, equals));
        const std::string value = Trim(line.substr(equals + 1));
        if (where == Where::OtherSection) continue;  // not ours
        if (where == Where::BeforeSections) {
            bad.skip(lineNumber, Quoted(line) + " is outside the [Interface] section");
            continue;
        }

        if (where == Where::Records) {
            if (Lower(key) != "database") {
                bad.skip(lineNumber, "unknown key " + Quoted(key) + " in [Records]");
            } else if (HasControlCharacter(value)) {
                bad.skip(lineNumber, "control character in the value of " + key);
            } else {
                settings.recordsDatabase = value;
            }
            continue;
        }
        const std::string name = Lower(key);
        const bool known = name == "driver" || name == "productidbase" || name == "pacing" ||
                           name == "port" || name == "description" || name == "trace";
        if (!known) {
            bad.skip(lineNumber, "unknown key " + Quoted(key));
        } else if (HasControlCharacter(value)) {
            // A device name or description with such a character can only do harm.
            bad.skip(lineNumber, "control character in the value of " + key + " " + Quoted(value));
        } else if (name == "driver") {
            if (const auto driver = ParseDriver(value)) {
                settings.driver = *driver;
            } else {
                bad.skip(lineNumber, "invalid Driver " + Quoted(value) + " (auto, d2xx or serial)");
            }
        } else if (name == "productidbase") {
            if (const auto base = ParseProductIdBase(value)) {
                settings.productIdBase = *base;
            } else {
                bad.skip(lineNumber, "invalid ProductIdBase " + Quoted(value));
            }
        } else if (name == "pacing") {
            if (const auto pacing = ParsePacing(value)) {
                settings.pacing = *pacing;
            } else {
                bad.skip(lineNumber, "invalid Pacing " + Quoted(value) + " (standard or fast)");
            }
        } else if (name == "port") {
            settings.port = value;
        } else if (name == "trace") {
            // A relative name lies beside the settings file.
            const std::filesystem::path file = std::filesystem::u8path(value);
            settings.trace = value.empty() || file.is_absolute() ? value : (folder / file).u8string();
        } else {
            settings.description = value;
        }
    }
    bad.finish();
    return settings;
}
