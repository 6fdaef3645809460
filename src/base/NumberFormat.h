#pragma once

#include <string>

// Number formatting of the displays.
//
// FormatFixed is the format "##0.0" / "###0.00": the integer part without thousands separators
// and at least one digit, the decimal separator, exactly `decimals` decimals, a leading minus sign
// for negative values (a negative value that rounds to zero shows none). The value is rounded
// correctly to the decimals shown; the regional settings play no part.
std::string FormatFixed(double value, int decimals, const std::string& decimalSeparator = ".");

// The decimal separator of the locale the environment asks for (LANG, LC_ALL, LC_NUMERIC; on
// Windows the user's regional settings), "." when it names none. The program's own locale is left
// as it was.
std::string LocaleDecimalSeparator();

// Round to the nearest integer, halves to the even neighbour (the rounding of the tracer's counts,
// battery percentage and upload progress).
double RoundHalfEven(double value);
