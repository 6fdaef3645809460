/*
 * Escapes in one pass over text that ValidUtf8 has been through, so the ampersands it writes are
 * not escaped again; a second call on the result would do that.
 */
#include "report/HtmlText.h"

#include "base/CodePage.h"

std::string HtmlEscape(const std::string& text) {
    const std::string valid = CodePage::ValidUtf8(text);
    std::string out;
    out.reserve(valid.size() + valid.size() / 8);
    for (const char c : valid) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            case '\t':
            case '\n':
            case '\r': out += c; break;
            default:
                // The cast matters where char is signed: bytes of multi-byte characters would be
                // negative there and count as below 0x20.
                if ((static_cast<unsigned char>(c) < 0x20) || c == 0x7F) {
                    out += "\xEF\xBF\xBD";
                } else {
                    out += c;
                }
        }
    }
    return out;
}
