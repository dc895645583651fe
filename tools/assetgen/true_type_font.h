// A TrueType font file read for the asset generator: glyph outlines as shapes, horizontal metrics and the pair
// kerning of its glyph-positioning table, all in size units (by default the font's capital height). One thread.
#pragma once

#include "shapes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct stbtt_fontinfo;

namespace assetgen {

// Horizontal metrics in size units; a glyph without outline has left bearing and width 0.
struct HorizontalMetrics {
    double leftBearing = 0.0;
    double width = 0.0;
    double rightBearing = 0.0;
};

class TrueTypeFont {
public:
    TrueTypeFont();
    ~TrueTypeFont();
    TrueTypeFont(const TrueTypeFont&) = delete;
    TrueTypeFont& operator=(const TrueTypeFont&) = delete;

    // Reads the file; false, with a message on standard error, when it is missing or not a usable font.
    bool Load(const std::string& path);
    // Makes one size unit the given number of font units instead of the capital height.
    void SetSizeUnit(double fontUnits) { unitScale = 1.0 / fontUnits; }

    bool HasGlyph(uint32_t codepoint) const;
    // The outline with the glyph's left edge at x = 0 and the baseline at y = 0; curves are flattened so that
    // no point of a curve lies further than tolerance from its chords. Contours keep the font's winding.
    Shape GlyphShape(uint32_t codepoint, double tolerance) const;
    HorizontalMetrics Metrics(uint32_t codepoint) const;
    // The horizontal adjustment between two glyphs from the glyph-positioning table's pair lookups of the
    // "kern" feature; 0 when no pair matches.
    double Kerning(uint32_t first, uint32_t second) const;

private:
    int Glyph(uint32_t codepoint) const;
    void ReadKerningLookups();
    double PairAdjustment(uint32_t subtable, int first, int second, bool* matched) const;

    std::vector<uint8_t> data;
    std::unique_ptr<stbtt_fontinfo> info;
    double unitScale = 1.0;                // size units per font unit
    std::vector<uint32_t> pairSubtables;   // file offsets of the kerning pair subtables, grouped by lookup
    std::vector<std::size_t> lookupStarts; // first subtable of each lookup in pairSubtables
};

// The Unicode code point of a Windows-1252 byte (undefined bytes map to themselves).
uint32_t Cp1252ToUnicode(uint8_t code);

} // namespace assetgen
