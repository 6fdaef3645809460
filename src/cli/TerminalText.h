#pragma once

#include <string>

// A text as it may go to a terminal: valid UTF-8 (anything else replaced), and every control
// character written as an escape ("\x1b", "\x0d"; a C1 control "\u009b"), so that nothing a
// tracer or a file supplied can move the cursor, clear the screen or write over a line. TAB
// stays a TAB unless `escapeTab` (a field of a line that uses blanks as its separator).
std::string TerminalText(const std::string& text, bool escapeTab = false);
