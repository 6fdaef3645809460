#pragma once

#include <string>
#include <string_view>

// The operations end their lines with CR LF. A text box breaks lines by its toolkit's rule:
// each line end (CR LF, or a lone CR or LF) becomes `lineBreak` ("\n" for Qt, CR LF for a Win32
// edit box, which shows a lone CR or LF as no break at all).
std::string WithLineBreaks(std::string_view text, std::string_view lineBreak);
