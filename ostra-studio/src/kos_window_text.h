// Conversions between the window layer's wide-character texts and the UTF-8 texts of the desktop. Any thread.
#pragma once

#include <cstddef>
#include <string>

// Decodes UTF-8 into at most capacity - 1 wide characters plus a terminator (capacity > 0). Malformed bytes
// become U+FFFD. Returns the number of characters written.
std::size_t koUtf8ToWide(const char* utf8, wchar_t* out, std::size_t capacity);

// Encodes a zero-terminated wide text as UTF-8; code points outside Unicode become U+FFFD.
std::string koWideToUtf8(const wchar_t* text);
