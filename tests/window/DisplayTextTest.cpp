// Each line end of the operations' texts as a text box of either toolkit breaks lines.

#include "window/DisplayText.h"

#include <gtest/gtest.h>

TEST(DisplayText, EveryKindOfLineEndBecomesOneBreak) {
    struct Case {
        const char* text;
        const char* forQt;
        const char* forWin32;
    };
    const Case cases[] = {
        {"Tracer Identified.\r\nBattery: 87 %\r\n", "Tracer Identified.\nBattery: 87 %\n",
         "Tracer Identified.\r\nBattery: 87 %\r\n"},
        {"a\nb", "a\nb", "a\r\nb"},
        {"a\rb", "a\nb", "a\r\nb"},
        {"a\r\n\r\nb", "a\n\nb", "a\r\n\r\nb"},
        {"a\n\rb", "a\n\nb", "a\r\n\r\nb"},  // LF then CR: two line ends
        {"", "", ""},
        {"no break", "no break", "no break"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WithLineBreaks(c.text, "\n"), c.forQt);
        EXPECT_EQ(WithLineBreaks(c.text, "\r\n"), c.forWin32);
    }
}
