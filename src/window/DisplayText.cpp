/*
 * Rewrites the line ends of a text in a single pass.
 */
#include "window/DisplayText.h"

std::string WithLineBreaks(std::string_view text, std::string_view lineBreak) {
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            // Skips the LF of a pair, so CR LF yields one break, not two.
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
            shown += lineBreak;
        } else if (c == '\n') {
            shown += lineBreak;
        } else {
            shown += c;
        }
    }
    return shown;
}
