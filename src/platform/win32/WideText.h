#pragma once

#include <string>

// Text at the boundary to the system's wide calls: the program keeps text in UTF-8, Windows takes
// and gives UTF-16. A sequence that cannot be converted becomes the replacement character.
std::wstring WideFromUtf8(const std::string& text);
std::string Utf8FromWide(const std::wstring& text);
std::string Utf8FromWide(const wchar_t* text, std::size_t length);
