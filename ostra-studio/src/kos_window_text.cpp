// Conversions between the window layer's wide-character texts and the UTF-8 texts of the desktop. Any thread.
#include "kos_window_text.h"

#include <cstdint>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0u) == 0x80u;
}

// Reads one code point at text and advances it; stops at the terminator without consuming it.
char32_t DecodeOne(const unsigned char*& text) {
    // The lead byte is consumed unconditionally, so the caller must not call this at the
    // terminator. It also means that each call advances, even on malformed input.
    const unsigned char lead = *text++;
    int extra = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    if (lead < 0x80u) {
        return lead;
    } else if ((lead & 0xE0u) == 0xC0u) {
        // The minimum is the smallest value that needs this length; the final check uses it to
        // reject overlong forms such as C0 80, which decodes to 0.
        extra = 1, value = lead & 0x1Fu, minimum = 0x80;
    } else if ((lead & 0xF0u) == 0xE0u) {
        extra = 2, value = lead & 0x0Fu, minimum = 0x800;
    } else if ((lead & 0xF8u) == 0xF0u) {
        extra = 3, value = lead & 0x07u, minimum = 0x10000;
    } else {
        return kReplacement;
    }
    for (int i = 0; i < extra; ++i) {
        // The offending byte is not consumed, so it starts the next character: E2 41 gives U+FFFD
        // and then 'A'. A terminator fails this test too, which keeps a cut-off sequence from
        // reading past the end.
        if (!IsContinuation(*text)) {
            return kReplacement;
        }
        // Each continuation byte adds six bits: E2 82 AC goes from 2 to 0x82 to 0x20AC.
        value = (value << 6) | (*text++ & 0x3Fu);
    }
    const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
    return (value < minimum || value > 0x10FFFF || surrogate) ? kReplacement : value;
}

// The inverse of DecodeOne: 0x20AC falls in the three-byte range and gives E2 82 AC.
void EncodeOne(char32_t value, std::string& out) {
    if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        value = kReplacement;
    }
    if (value < 0x80) {
        out += static_cast<char>(value);
    } else if (value < 0x800) {
        out += static_cast<char>(0xC0 | (value >> 6));
        out += static_cast<char>(0x80 | (value & 0x3F));
    } else if (value < 0x10000) {
        out += static_cast<char>(0xE0 | (value >> 12));
        out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (value & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (value >> 18));
        out += static_cast<char>(0x80 | ((value >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (value & 0x3F));
    }
}

} // namespace

std::size_t koUtf8ToWide(const char* utf8, wchar_t* out, std::size_t capacity) {
    std::size_t written = 0;
    const auto* text = reinterpret_cast<const unsigned char*>(utf8 != nullptr ? utf8 : "");
    // One place is kept back for the terminator, so a capacity of 4 holds at most 3 characters;
    // longer text is cut. Null input is treated as empty.
    while (*text != 0 && written + 1 < capacity) {
        out[written++] = static_cast<wchar_t>(DecodeOne(text));
    }
    out[written] = L'\0';
    return written;
}

std::string koWideToUtf8(const wchar_t* text) {
    std::string out;
    for (; text != nullptr && *text != L'\0'; ++text) {
        // Going through an unsigned 32-bit value turns a negative wchar_t into a number above
        // 0x10FFFF, which EncodeOne replaces.
        EncodeOne(static_cast<char32_t>(static_cast<std::uint32_t>(*text)), out);
    }
    return out;
}
