#pragma once

#include <optional>

class Panel;
struct TracerHeader;

// Turns the raw 16-bit counts of a download into engineering values, channel by channel, with
// the conversion each channel's sensor code selects and the coefficients and calibration the
// tracer reported in its header.

// Converts RawReadings0/RawReadings1 of `header` into Readings0/Readings1 for indices 0 to
// ReadingCount - 1, then strips the trailing disconnected readings of a milliamp/volt tracer
// (the box about it is shown on `panel`). False when the decoding broke off on an error (a
// conversion that fails, an index outside an array, a reading count beyond the 16-bit loop):
// the readings not reached are left 0.
bool DecodeReadings(TracerHeader& header, Panel& panel);

// C(0) + C(1)r + ... + C(n)r^n of channel `ch`, rounded to single, times CalGain plus CalOffset.
// A CalGain of 0 is set to 1 in the header first. Nothing when the conversion fails (a term
// count beyond the sixteen coefficients, an overflow).
std::optional<float> PolynomialReading(TracerHeader& header, float raw, int ch);

// The logarithmic conversion of channel `ch`: L = ln(C(0)r / (C(0) - r)), then
// C(1) + C(2)L + ... + C(n+1)L^n with calibration as PolynomialReading. -55 when the
// resistance is not positive or the conversion fails.
float LogPolynomialReading(TracerHeader& header, float raw, int ch);

// Channel 1's temperature-compensated polynomial of `raw` at the channel-0 value `t`, with
// channel 1's calibration (a CalGain of 0 is used as it is). 0 when the conversion fails.
double CompensatedReading(const TracerHeader& header, float raw, float t);

// Channel 1's cross polynomial of `raw` and the channel-0 value `t`, without calibration. The
// raw count itself when the value exceeds 500 or the conversion fails.
double CrossPolynomialReading(const TracerHeader& header, float raw, float t);
