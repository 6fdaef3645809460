#pragma once

#include <string>

// How many times `part` (not empty) stands in `text`, overlapping places included.
inline int Occurrences(const std::string& text, const std::string& part) {
    int count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}
