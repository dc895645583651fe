// Conversions between the wide (UTF-32; UTF-16 on Windows) paths and texts of the device and engine interfaces
// and the UTF-8 the file system and the window layer take. Pure functions that never throw; any thread.
#pragma once

#include <string>
#include <string_view>

// UTF-8 of a wide text. A value that is no Unicode scalar (a surrogate, or above U+10FFFF) becomes U+FFFD.
std::string koWideToUtf8(std::wstring_view text);

// Wide text of UTF-8 bytes. Every byte that does not begin a well-formed sequence (stray continuation, overlong
// form, surrogate, value above U+10FFFF, sequence cut short) becomes U+FFFD.
std::wstring koUtf8ToWide(std::string_view text);
