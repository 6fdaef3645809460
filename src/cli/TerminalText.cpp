#include "cli/TerminalText.h"

#include "base/CodePage.h"

#include <cstdio>

namespace {
constexpr char32_t kTab = U'\t';
constexpr char32_t kDelete = 0x7F;
constexpr char32_t kFirstC1 = 0x80;
constexpr char32_t kLastC1 = 0x9F;
}  // namespace

std::string TerminalText(const std::string& text, bool escapeTab) {
    const std::u32string characters = CodePage::Decode(text);
    std::string shown;
    shown.reserve(text.size());
    for (const char32_t c : characters) {
        char escaped[8];
        if ((c < 0x20 && (c != kTab || escapeTab)) || c == kDelete) {
            std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned>(c));
            shown += escaped;
        } else if (c >= kFirstC1 && c <= kLastC1) {
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            shown += escaped;
        } else {
            shown += CodePage::Encode(c);
        }
    }
    return shown;
}
