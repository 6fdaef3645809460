#include "tracer/BatterySettings.h"

#include "base/ErrorLog.h"
#include "base/RegularFile.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

namespace {

constexpr const char* kLogForm = "frmControl";
constexpr const char* kLogSub = "InitVT3Battery";
// Descriptions of the errors that end the loading, as written to the error log.
constexpr const char* kFileNotFound = "File not found";
constexpr const char* kFileAccessError = "Path/File access error";
constexpr const char* kPastEndOfFile = "Input past end of file";
constexpr const char* kOverflow = "Overflow";
constexpr const char* kFileTooLarge = "File too large for a settings file";

// The file holds six short fields; anything larger is not a settings file.
constexpr std::uintmax_t kMaxFileBytes = 64 * 1024;

// The first value is taken only strictly between these; otherwise the whole file is ignored.
constexpr double kLowestHourlyDrain = 0.01;
constexpr double kHighestHourlyDrain = 0.05;

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads the file as a sequence of list fields: each runs to the next comma or line end (CR LF,
// LF or CR), leading blanks are skipped, and a field in double quotes is taken without them.
class FieldReader {
public:
    explicit FieldReader(const std::string& text) : text_(text) {}

    // The next field; false when the file has ended.
    bool next(std::string& field) {
        field.clear();
        if (pos_ >= text_.size()) return false;
        while (pos_ < text_.size() && isBlank(text_[pos_])) ++pos_;
        if (pos_ < text_.size() && text_[pos_] == '"') {
            const std::size_t close = text_.find('"', pos_ + 1);
            const std::size_t end = close == std::string::npos ? text_.size() : close;
            field = text_.substr(pos_ + 1, end - pos_ - 1);
            pos_ = end == text_.size() ? end : end + 1;
            // Whatever follows the closing quote up to the delimiter is not part of the field.
            while (pos_ < text_.size() && !isDelimiter(text_[pos_])) ++pos_;
        } else {
            const std::size_t start = pos_;
            while (pos_ < text_.size() && !isDelimiter(text_[pos_])) ++pos_;
            field = text_.substr(start, pos_ - start);
        }
        skipDelimiter();
        return true;
    }

private:
    static bool isDelimiter(char c) { return c == ',' || c == '\r' || c == '\n'; }

    void skipDelimiter() {
        if (pos_ >= text_.size()) return;
        if (text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') {
            pos_ += 2;
        } else {
            ++pos_;
        }
    }

    const std::string& text_;
    std::size_t pos_ = 0;
};

// The value as a single-precision number; false when it does not fit one.
bool toSingle(double value, float& out) {
    if (!std::isfinite(value) || std::fabs(value) > static_cast<double>(FLT_MAX)) return false;
    out = static_cast<float>(value);
    return true;
}

}  // namespace

double ReadFieldValue(const std::string& field) {
    const std::size_t equals = field.find('=');
    if (equals == std::string::npos) return 0.0;
    std::size_t i = equals + 1;
    while (i < field.size() && isBlank(field[i])) ++i;

    // The longest prefix that is a number: sign, digits, decimal point, digits, exponent.
    bool negative = false;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) {
        negative = field[i] == '-';
        ++i;
    }
    const std::size_t mantissa = i;
    std::size_t digits = 0;
    while (i < field.size() && isDigit(field[i])) ++i, ++digits;
    if (i < field.size() && field[i] == '.') {
        ++i;
        while (i < field.size() && isDigit(field[i])) ++i, ++digits;
    }
    if (digits == 0) return 0.0;
    bool negativeExponent = false;
    if (i < field.size() && (field[i] == 'e' || field[i] == 'E')) {
        std::size_t j = i + 1;
        bool expNegative = false;
        if (j < field.size() && (field[j] == '+' || field[j] == '-')) {
            expNegative = field[j] == '-';
            ++j;
        }
        if (j < field.size() && isDigit(field[j])) {
            while (j < field.size() && isDigit(field[j])) ++j;
            i = j;
            negativeExponent = expNegative;
        }
    }

    // from_chars reads the number the same way whatever the regional settings are.
    double value = 0.0;
    const char* first = field.data() + mantissa;
    const char* last = field.data() + i;
    const std::from_chars_result r = std::from_chars(first, last, value);
    if (r.ec == std::errc::result_out_of_range) {
        value = negativeExponent ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (r.ec != std::errc()) {
        value = 0.0;
    }
    return negative ? -value : value;
}

void InitVT3Battery(BatterySettings& settings, const std::filesystem::path& folder,
                    ErrorLog& log, std::int16_t errLine) {
    settings = BatterySettings{};
    auto fail = [&](const char* text) { log.LogError(kLogForm, kLogSub, errLine, text); };

    // Only a regular file of settings size is read: a FIFO, a device or a huge file in its place
    // must not hold up the start.
    const FileContents file = ReadRegularFile(folder / kBatterySettingsFileName, kMaxFileBytes);
    switch (file.error) {
        case FileReadError::None:
            break;
        case FileReadError::NotFound:
            fail(kFileNotFound);
            return;
        case FileReadError::TooLarge:
            fail(kFileTooLarge);
            return;
        case FileReadError::NotRegular:
        case FileReadError::Unreadable:
            fail(kFileAccessError);
            return;
    }

    FieldReader reader(file.bytes);
    std::string field;
    if (!reader.next(field)) {  // a heading, ignored
        fail(kPastEndOfFile);
        return;
    }
    if (!reader.next(field)) {
        fail(kPastEndOfFile);
        return;
    }
    float value = 0.0f;
    if (!toSingle(ReadFieldValue(field), value)) {
        fail(kOverflow);
        return;
    }
    const double hourly = static_cast<double>(value);
    if (hourly <= kLowestHourlyDrain || hourly >= kHighestHourlyDrain) return;
    settings.BatteryHourlyDrain = value;

    float* const rest[] = {&settings.BatteryWakeDrain, &settings.BatteryReadingDrain,
                           &settings.BatteryWakeScale, &settings.BatteryCapacity};
    for (float* target : rest) {
        if (!reader.next(field)) {
            fail(kPastEndOfFile);
            return;
        }
        if (!toSingle(ReadFieldValue(field), value)) {
            fail(kOverflow);
            return;
        }
        // A 0 (also a value too small for a single) leaves the default: the capacity in
        // particular must never become 0.
        if (value != 0.0f) *target = value;
    }
}
