#include "base/CodePage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CodePage, EveryByteHasACharacterAndComesBack) {
    EXPECT_TRUE(CodePage::CheckSingleByte());
    for (int b = 0; b <= 255; ++b) {
        const std::u32string ch = CodePage::Decode(CodePage::ByteToChar(static_cast<std::uint8_t>(b)));
        ASSERT_EQ(ch.size(), 1u) << b;
        EXPECT_EQ(CodePage::CharToByte(ch[0]), static_cast<std::uint8_t>(b)) << b;
        EXPECT_EQ(CodePage::WideCodeToChar(static_cast<std::uint16_t>(b)),
                  CodePage::ByteToChar(static_cast<std::uint8_t>(b)));
        EXPECT_EQ(CodePage::CharToWideCode(ch[0]), static_cast<std::int16_t>(b));
    }
}

TEST(CodePage, BytesMapToTheirWindows1252Characters) {
    struct Case {
        std::uint8_t byte;
        char32_t ch;
    };
    const Case cases[] = {
        {0x00, 0x0000}, {0x20, U' '},    {0x41, U'A'},    {0x7E, U'~'},    {0x7F, 0x007F},
        {0x80, 0x20AC}, {0x81, 0x0081}, {0x8D, 0x008D}, {0x8F, 0x008F}, {0x90, 0x0090},
        {0x9D, 0x009D}, {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xB0, 0x00B0}, {0xE9, 0x00E9},
        {0xFF, 0x00FF},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CodePage::ByteToChar(c.byte), CodePage::Encode(c.ch)) << int(c.byte);
    }
    EXPECT_EQ(CodePage::ByteToChar(0x00), std::string(1, '\0'));
}

TEST(CodePage, CharactersOutsideThePageHaveNoByte) {
    for (char32_t ch : {char32_t{0x0080}, char32_t{0x009F}, char32_t{0x0100}, char32_t{0x4E2D},
                        char32_t{0x1F600}}) {
        EXPECT_FALSE(CodePage::CharToByte(ch).has_value()) << ch;
        EXPECT_FALSE(CodePage::CharToWideCode(ch).has_value()) << ch;
    }
    EXPECT_FALSE(CodePage::WideCodeToChar(256).has_value());
    EXPECT_FALSE(CodePage::WideCodeToChar(0x8000).has_value());
}

TEST(CodePage, Utf8DecodesAndEncodesBothWays) {
    const std::u32string text = U"A\u00E9\u20AC\U0001F600z";
    const std::string utf8 = CodePage::Encode(text);
    EXPECT_EQ(utf8, "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z");
    EXPECT_EQ(CodePage::Decode(utf8), text);
}

TEST(CodePage, BrokenUtf8BecomesReplacementCharacters) {
    struct Case {
        std::string utf8;
        std::u32string chars;
    };
    const Case cases[] = {
        {"\xC3", U"\uFFFD"},                      // sequence cut short at the end
        {"\xC3" "A", U"\uFFFDA"},                 // cut short by an ASCII byte
        {"\xC0\xAF", U"\uFFFD"},                  // overlong form of '/'
        {"\xED\xA0\x80", U"\uFFFD"},              // a surrogate
        {"\xF4\x90\x80\x80", U"\uFFFD"},          // above U+10FFFF
        {"\x80" "b", U"\uFFFDb"},                 // stray continuation byte
        {"\xFF", U"\uFFFD"},
    };
    for (const Case& c : cases) EXPECT_EQ(CodePage::Decode(c.utf8), c.chars);
    EXPECT_EQ(CodePage::Encode(char32_t{0xD800}), "\xEF\xBF\xBD");
    EXPECT_EQ(CodePage::Encode(char32_t{0x110000}), "\xEF\xBF\xBD");
}

}  // namespace
