// The glyph fonts: one glyph model per character of the glyph-index map in each font's pack, and the source file
// of the fonts' metrics and kerning tables that the game compiles. One thread.
#pragma once

#include "asset_pack.h"
#include "true_type_font.h"

#include <cstdint>
#include <span>
#include <string>

namespace assetgen {

// How finely glyph outlines are flattened, in size units.
constexpr double kGlyphTolerance = 0.002;

// Rows of the tables that are fixed by the game's design and take precedence over what the font file gives.
struct MetricsRow {
    uint8_t code;
    double leftBearing;
    double width;
    double rightBearing;
};
struct KerningRow {
    uint8_t first;
    uint8_t second;
    double adjustment;
};

struct GlyphFont {
    const char* assetName;  // glyph models are "font_" + assetName + "_" + the character's byte
    const char* file;       // below the font package folder
    const char* tablesName; // the FontTables object in the generated source
    double sizeUnit;        // font units per size unit; 0 for the capital height
    std::span<const MetricsRow> fixedMetrics;
    std::span<const KerningRow> fixedKerning;
    TrueTypeFont font;
};

// Loads both fonts from fontDirectory (the installed font packages); false when either is missing.
bool LoadGlyphFonts(const std::string& fontDirectory, GlyphFont* text, GlyphFont* monospaced);

// Adds the glyph models of font to pack: a mesh per glyph with an outline, a placeholder for a glyph without one
// (the space), nothing for a character the font lacks. False, with a message, when an outline cannot be filled.
bool AddGlyphModels(const GlyphFont& font, AssetPack* pack);

// Writes the C++ source defining both fonts' tables to path; false when it cannot be written.
bool WriteFontTables(const std::string& path, const GlyphFont& text, const GlyphFont& monospaced);

} // namespace assetgen
