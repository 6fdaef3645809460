#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The times of the service record: ISO 8601 as "2026-06-15T08:00:00Z". A time with an offset
// ("+02:00") is taken back to UTC; one without a zone is taken as UTC.

// Seconds since 1970-01-01T00:00:00Z, or nothing when the text is no such time.
std::optional<std::int64_t> IsoTimeSeconds(const std::string& text);

// The UTC calendar day of a count of seconds since 1970: "2026-06-15".
std::string UtcDayOf(std::int64_t seconds);

// A day given as "YYYY-MM-DD" (a real date), or nothing.
std::optional<std::string> ParseDay(const std::string& text);
