// The built-in tables of the two glyph fonts: the glyph-index map shared by both, and per font the horizontal
// metrics of every mapped glyph and the kerning pairs. The tables are generated at build time from the same font
// files as the glyph models (tools/assetgen) and never change; any thread may read them.
#pragma once

#include <array>
#include <cstdint>
#include <span>

// Characters are Windows-1252 bytes. Glyph index n is the character kGlyphCodes[n]: the printable ASCII
// characters 32 to 126 in order, then fourteen characters above 127.
constexpr int kGlyphCount = 109;
constexpr std::array<uint8_t, kGlyphCount> kGlyphCodes = [] {
    std::array<uint8_t, kGlyphCount> codes = {};
    for (int i = 0; i < 95; ++i) {
        codes[i] = static_cast<uint8_t>(32 + i);
    }
    constexpr uint8_t kUpper[] = {162, 169, 174, 176, 177, 178, 179, 181, 183, 134, 135, 149, 128, 153};
    for (int i = 0; i < 14; ++i) {
        codes[95 + i] = kUpper[i];
    }
    return codes;
}();

// Horizontal metrics of one glyph in font units (1 = the height of a capital letter). A space has left bearing
// and width 0 and its whole advance in the right bearing.
struct GlyphMetrics {
    int32_t code; // the character's Windows-1252 code
    float leftBearing;
    float width;
    float rightBearing;
};

// The pen moves by adjustment (font units) between the two characters of key = first | second << 8.
struct KerningPair {
    uint16_t key;
    float adjustment;
};

constexpr uint16_t KerningKey(uint8_t first, uint8_t second) {
    return static_cast<uint16_t>(first | (second << 8));
}

struct FontTables {
    std::span<const GlyphMetrics> metrics; // kGlyphCount entries in glyph-index order
    std::span<const KerningPair> kerning;  // ascending keys, each once; pairs absent here adjust by 0
};

extern const FontTables kRubikExtraBoldTables;   // the text font, asset name "rubik_extra_bold"
extern const FontTables kCourierPrimeBoldTables; // the monospaced font, asset name "courier_prime_bold"
