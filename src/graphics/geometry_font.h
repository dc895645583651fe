// A game font drawn as geometry: the glyph models of one typeface found among the loaded scene objects, each with
// the horizontal metrics of the font's built-in table, and the font's kerning pairs. Characters are
// Windows-1252 bytes. Main thread only.
#pragma once

#include "graphics/font_tables.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace obasic {
class AssetManager;
class ModelAsset;
} // namespace obasic

// The glyph index (0..108, the row of the metrics tables) of a character; characters outside the shared
// glyph-index map take index 0, the space's.
int32_t GetGlyphIndex(char character);

class GeometryFont {
public:
    struct Glyph {
        const obasic::ModelAsset* model = nullptr; // null for a glyph without an outline (the space)
        float leftBearing = 0.0f;                  // font units
        float width = 0.0f;
        float rightBearing = 0.0f;
        char character = 0;
    };

    // For every byte c, looks up the scene object "font_" + name + "_" + c and keeps a glyph for each one found,
    // with the metrics row of c's glyph index. Characters without one stay empty. The scale is the font's size
    // unit (1 for the game's fonts; a non-positive or non-finite one counts as 1). Models and tables must outlive
    // the font. Returns the number of glyphs found: 0 means the font's pack is not loaded.
    int32_t Load(const obasic::AssetManager& assets, std::string_view name, float scale, const FontTables& tables);

    // The adjustment (font units) between first and second; 0 for a pair the table does not hold.
    float GetKerning(char first, char second) const;
    // The glyph of a character, or null when the font has none.
    const Glyph* GetGlyph(char character) const;
    float GetScale() const { return scale; }

private:
    std::span<const GlyphMetrics> metrics;
    std::span<const KerningPair> kerning;
    std::array<std::optional<Glyph>, 256> glyphs; // index: the character as a signed byte + 128
    float scale = 1.0f;
};
