#pragma once

#include <string>

// Number formatting of the displays.
//
// FormatFixed is the format "##0.0" / "###0.00": the integer part without thousands separators
// and at least one digit, the decimal separator, exactly `decimals` decimals, a leading minus sign
// for negative values.
std::string FormatFixed(double value, int decimals, const std::string& decimalSeparator = ".");

// Round to the nearest integer, halves to the even neighbour (the rounding of the tracer's counts,
// battery percentage and upload progress).
double RoundHalfEven(double value);
