#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The system's single-byte code page and the UTF-8 texts of the core. On this platform the code
// page is Windows-1252 (bytes 0x20..0x7E are ASCII; the five bytes it leaves undefined map to the
// control characters of the same code, so every byte has a character and back).
namespace CodePage {

// The start-up check: every byte 0..255 turned into a character and back gives the same byte.
bool CheckSingleByte();

// The character (as UTF-8) of a byte of the code page.
std::string ByteToChar(std::uint8_t byte);

// The byte of a Unicode character in the code page, or nothing when the page has no such character.
std::optional<std::uint8_t> CharToByte(char32_t ch);

// The character of a 16-bit code of the multi-byte form (codes above 255 have no character on
// this platform).
std::optional<std::string> WideCodeToChar(std::uint16_t code);

// The 16-bit code of a character in the multi-byte form, or nothing.
std::optional<std::int16_t> CharToWideCode(char32_t ch);

// UTF-8 helpers: the code points of a text (invalid sequences become U+FFFD) and back.
std::u32string Decode(const std::string& utf8);
std::string Encode(char32_t ch);
std::string Encode(const std::u32string& text);

// The text with every byte sequence that is not UTF-8 replaced by U+FFFD, for printing texts that
// came from a device or a file.
std::string ValidUtf8(const std::string& text);

}  // namespace CodePage
