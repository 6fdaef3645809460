#include "base/NumberFormat.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <string>

namespace {
// More decimals than a double can carry add nothing but zeros.
constexpr int kMaxDecimals = 40;
}  // namespace

std::string FormatFixed(double value, int decimals, const std::string& decimalSeparator) {
    if (decimals < 0) decimals = 0;
    if (decimals > kMaxDecimals) decimals = kMaxDecimals;
    // Integer part of up to 309 digits, sign, point and decimals.
    char text[400];
    // to_chars rounds the exact binary value to the decimals asked for and ignores the locale.
    const std::to_chars_result r =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    if (r.ec != std::errc()) return std::string();
    std::string digits(text, r.ptr);
    if (!std::isfinite(value)) return digits;

    // A negative value that rounds to zero is shown without its minus sign.
    if (!digits.empty() && digits[0] == '-' &&
        digits.find_first_not_of("0.", 1) == std::string::npos) {
        digits.erase(0, 1);
    }
    const std::size_t point = digits.find('.');
    if (point != std::string::npos) digits.replace(point, 1, decimalSeparator);
    return digits;
}

double RoundHalfEven(double value) {
    if (!std::isfinite(value)) return value;
    const double lower = std::floor(value);
    const double fraction = value - lower;  // exact for every finite double
    if (fraction < 0.5) return lower;
    if (fraction > 0.5) return lower + 1.0;
    return std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
}

std::string LocaleDecimalSeparator() {
    const char* current = std::setlocale(LC_NUMERIC, nullptr);
    const std::string previous = current != nullptr ? current : "C";
    std::string separator;
    if (std::setlocale(LC_NUMERIC, "") != nullptr) {
        const std::lconv* conventions = std::localeconv();
        if (conventions != nullptr && conventions->decimal_point != nullptr) {
            separator = conventions->decimal_point;
        }
    }
    std::setlocale(LC_NUMERIC, previous.c_str());
    return separator.empty() ? "." : separator;
}
