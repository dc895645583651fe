// UTF-32 (UTF-16 on Windows) <-> UTF-8 conversion by hand, so that no malformed text can make a library conversion throw. Any thread.
#include "kos_text_encoding.h"

#include <cstdint>

namespace {

// Converts between wide text and UTF-8 one character at a time, with a 32-bit code point as the
// middle step. Each direction decodes a character, checks that it is a Unicode scalar value and
// encodes it again. Input that fails the check turns into U+FFFD and the loop goes on, so callers
// get a complete string and no error signal.
constexpr uint32_t kReplacement = 0xFFFD;
constexpr bool kUtf16 = sizeof(wchar_t) == 2; // Windows; elsewhere wide characters are UTF-32

// Surrogate values D800 to DFFF are only halves of UTF-16 pairs, so neither direction may encode
// one as a character of its own.
bool IsScalar(uint32_t c) {
    return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
}

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

} // namespace

std::string koWideToUtf8(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        uint32_t c = static_cast<uint32_t>(text[at]);
        // Windows' wide text is UTF-16: a high surrogate followed by a low one is one character.
        if (kUtf16 && c >= 0xD800 && c <= 0xDBFF && at + 1 < text.size()) {
            const auto low = static_cast<uint32_t>(text[at + 1]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // Each half carries ten bits. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
                // 0x1F600.
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++at;
            }
        }
        // Catches a surrogate the pairing above left alone and, with 32-bit wide characters, a
        // value past 0x10FFFF.
        if (!IsScalar(c)) {
            c = kReplacement;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            // U+00E9 shows the split: 0xE9 >> 6 is 3, giving C3, and the low six bits 0x29 give
            // A9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::wstring koUtf8ToWide(std::string_view text) {
    // Indexed by sequence length. C0 80 decodes to 0, which is below 0x80, so it is refused as a
    // two-byte form.
    static constexpr uint32_t kSmallestOfLength[5] = {0, 0, 0x80, 0x800, 0x10000}; // below: overlong
    std::wstring out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const auto lead = static_cast<unsigned char>(text[at]);
        std::size_t length = 0;
        uint32_t c = 0;
        if (lead < 0x80) {
            length = 1;
            c = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            c = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            c = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            c = lead & 0x07;
        }
        // A length of 0 means the byte cannot start a sequence. Comparing with the bytes left
        // keeps the loop below inside the text when a sequence is cut off at the end.
        bool wellFormed = length > 0 && text.size() - at >= length;
        for (std::size_t k = 1; wellFormed && k < length; ++k) {
            const auto byte = static_cast<unsigned char>(text[at + k]);
            wellFormed = IsContinuation(byte);
            c = (c << 6) | (byte & 0x3F);
        }
        if (wellFormed && length > 1) {
            wellFormed = c >= kSmallestOfLength[length] && IsScalar(c);
        }
        if (wellFormed && kUtf16 && c >= 0x10000) {
            // The inverse of the pairing in koWideToUtf8: 0x1F600 - 0x10000 = 0xF600, whose upper
            // bits 0x3D give D83D and lower ten bits 0x200 give DE00.
            out += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
            at += length;
        } else if (wellFormed) {
            out += static_cast<wchar_t>(c);
            at += length;
        } else {
            out += static_cast<wchar_t>(kReplacement);
            // Only one byte is skipped, so the bytes after a bad lead are examined afresh. E2 82
            // 41 yields two replacements and then the letter A, which would be lost if the whole
            // length were skipped.
            ++at;
        }
    }
    return out;
}
