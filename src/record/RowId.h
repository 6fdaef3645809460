#pragma once

#include <string>
#include <vector>

// The id of a row of the service record: a UUID, written as 36 characters (8-4-4-4-12 lower-case
// hexadecimal digits). The station gives each new row a random one; a row written without one
// (by an earlier version) gets one derived from its own text, the same at every reading.

// A random UUID (version 4): 122 bits from the system's random source.
std::string NewRowId();

// A name-based UUID (version 8, from SHA-256) of the row's fields; `repeat` counts the identical
// rows right before it, so that a row written twice in a row keeps two ids.
std::string DerivedRowId(const std::vector<std::string>& fields, unsigned repeat);

// Whether `text` is a UUID as written above (either case of the hexadecimal digits).
bool IsRowId(const std::string& text);
