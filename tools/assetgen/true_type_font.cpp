// TrueType fonts for the asset generator. Outlines and metrics through stb_truetype (compiled here with static
// linkage, so it cannot clash with the engine's copy); pair kerning read from the glyph-positioning table.
//
// Contents: loading and outlines; glyph-positioning pair kerning; Windows-1252.
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#include "true_type_font.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace assetgen {

// ---------------------------------------------------------------------------------------------------------------
// Loading and outlines
// ---------------------------------------------------------------------------------------------------------------

TrueTypeFont::TrueTypeFont() : info(std::make_unique<stbtt_fontinfo>()) {}
TrueTypeFont::~TrueTypeFont() = default;

bool TrueTypeFont::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // stbtt_InitFont keeps a pointer to these bytes instead of copying them, so data must stay
    // unchanged for as long as info is used.
    data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
        data.clear();
    }
    // The empty test comes first because stb_truetype takes no length and would read a header that
    // is not there.
    if (data.empty() || stbtt_InitFont(info.get(), data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0)) == 0) {
        std::fprintf(stderr, "assetgen: cannot read the font %s (run tools/setup.sh to install the fonts)\n",
                     path.c_str());
        return false;
    }
    // The capital height: the top of the letter H.
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (!HasGlyph('H') || stbtt_GetGlyphBox(info.get(), Glyph('H'), &x0, &y0, &x1, &y1) == 0 || y1 <= 0) {
        std::fprintf(stderr, "assetgen: the font %s has no capital H to measure\n", path.c_str());
        return false;
    }
    // Outlines, metrics and kerning are multiplied by this, which makes a capital H 1 high: if it
    // measures 1,400 units, an advance of 700 becomes 0.5. The test above has ruled out a y1 of 0.
    unitScale = 1.0 / y1;
    ReadKerningLookups();
    return true;
}

int TrueTypeFont::Glyph(uint32_t codepoint) const {
    // Index 0 is the font's missing glyph, which HasGlyph, GlyphShape and Kerning take to mean
    // that the character is not there.
    return stbtt_FindGlyphIndex(info.get(), static_cast<int>(codepoint));
}

bool TrueTypeFont::HasGlyph(uint32_t codepoint) const {
    return Glyph(codepoint) != 0;
}

namespace {

// Appends p unless it repeats the contour's last point.
void AddPoint(Contour* contour, Point p) {
    if (contour->empty() || contour->back().x != p.x || contour->back().y != p.y) {
        contour->push_back(p);
    }
}

// Chords of a quadratic curve from a over control c to b: the curve strays at most |a - 2c + b| / 4 from its
// chord, and by a quarter of that per halving of the step.
void AddQuadratic(Contour* contour, Point a, Point c, Point b, double tolerance) {
    const double deviation = 0.25 * std::hypot(a.x - 2.0 * c.x + b.x, a.y - 2.0 * c.y + b.y);
    // The error falls with the square of the step count, hence the root: a deviation of 16 times
    // the tolerance takes 4 steps. At least one step puts b in place, and 64 bounds the work when
    // the tolerance is tiny.
    const int steps = std::clamp(static_cast<int>(std::ceil(std::sqrt(deviation / tolerance))), 1, 64);
    // Counting from 1 leaves out a, which is the pen position and already in the contour.
    for (int i = 1; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        const double u = 1.0 - t;
        AddPoint(contour,
                 {u * u * a.x + 2.0 * u * t * c.x + t * t * b.x, u * u * a.y + 2.0 * u * t * c.y + t * t * b.y});
    }
}

void AddCubic(Contour* contour, Point a, Point c1, Point c2, Point b, double tolerance) {
    // A cubic's second derivative is at most 6 times the larger of these two differences, and a
    // chord strays by at most an eighth of that: 6 / 8 = 0.75. For the quadratic the same rule
    // gives 2 / 8 = 0.25.
    const double deviation = 0.75 * std::max(std::hypot(a.x - 2.0 * c1.x + c2.x, a.y - 2.0 * c1.y + c2.y),
                                             std::hypot(c1.x - 2.0 * c2.x + b.x, c1.y - 2.0 * c2.y + b.y));
    const int steps = std::clamp(static_cast<int>(std::ceil(std::sqrt(deviation / tolerance))), 1, 64);
    for (int i = 1; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        const double u = 1.0 - t;
        AddPoint(contour, {u * u * u * a.x + 3.0 * u * u * t * c1.x + 3.0 * u * t * t * c2.x + t * t * t * b.x,
                           u * u * u * a.y + 3.0 * u * u * t * c1.y + 3.0 * u * t * t * c2.y + t * t * t * b.y});
    }
}

void CloseContour(Shape* shape, Contour* contour) {
    // stb_truetype's outlines return to their starting point; the repeat is dropped because a
    // contour here closes from its last point to its first by itself.
    if (contour->size() > 1 && contour->front().x == contour->back().x && contour->front().y == contour->back().y) {
        contour->pop_back();
    }
    // Fewer than three points enclose no area.
    if (contour->size() >= 3) {
        shape->push_back(std::move(*contour));
    }
    // A moved-from vector is left in an unspecified state; clearing it makes it ready for the next
    // contour and also discards the points of a rejected one.
    contour->clear();
}

} // namespace

Shape TrueTypeFont::GlyphShape(uint32_t codepoint, double tolerance) const {
    const int glyph = Glyph(codepoint);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (glyph == 0 || stbtt_GetGlyphBox(info.get(), glyph, &x0, &y0, &x1, &y1) == 0) {
        return {};
    }
    stbtt_vertex* vertices = nullptr;
    const int count = stbtt_GetGlyphShape(info.get(), glyph, &vertices);
    // x counts from the glyph's left edge and not from its origin, so the shape begins at 0 and
    // its left side bearing has to come from Metrics; y stays relative to the baseline.
    const auto at = [&](double x, double y) { return Point{(x - x0) * unitScale, y * unitScale}; };
    Shape shape;
    Contour contour;
    Point pen;
    for (int i = 0; i < count; ++i) {
        const stbtt_vertex& v = vertices[i];
        const Point to = at(v.x, v.y);
        switch (v.type) {
        case STBTT_vmove:
            // The vertices mark no contour end, so a move closes the contour before it. On the
            // first move the contour is empty and CloseContour adds nothing.
            CloseContour(&shape, &contour);
            AddPoint(&contour, to);
            break;
        case STBTT_vline:
            AddPoint(&contour, to);
            break;
        case STBTT_vcurve:
            AddQuadratic(&contour, pen, at(v.cx, v.cy), to, tolerance);
            break;
        case STBTT_vcubic:
            AddCubic(&contour, pen, at(v.cx, v.cy), at(v.cx1, v.cy1), to, tolerance);
            break;
        default:
            break;
        }
        // A curve vertex holds its controls and its end but not its start, so the pen carries that
        // over.
        pen = to;
    }
    // No move follows the last contour, so it is closed here.
    CloseContour(&shape, &contour);
    stbtt_FreeShape(info.get(), vertices);
    return shape;
}

HorizontalMetrics TrueTypeFont::Metrics(uint32_t codepoint) const {
    const int glyph = Glyph(codepoint);
    int advance = 0, leftSide = 0;
    stbtt_GetGlyphHMetrics(info.get(), glyph, &advance, &leftSide);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (stbtt_IsGlyphEmpty(info.get(), glyph) || stbtt_GetGlyphBox(info.get(), glyph, &x0, &y0, &x1, &y1) == 0) {
        // A glyph without ink has no box; the whole advance goes into the third field, so the
        // three still add up to it.
        return {0.0, 0.0, advance * unitScale};
    }
    // The three parts add up to the advance: x0 50, x1 650 and an advance of 700 give 50, 600 and
    // 50 units before scaling. The last is negative when the ink reaches past the advance.
    return {x0 * unitScale, (x1 - x0) * unitScale, (advance - x1) * unitScale};
}

// ---------------------------------------------------------------------------------------------------------------
// Glyph-positioning pair kerning
// ---------------------------------------------------------------------------------------------------------------
//
// GPOS: header (version, script list, feature list, lookup list offsets). The lookups of every feature tagged
// "kern" are taken in lookup-list order; a lookup of type 2 (pair adjustment), or of type 9 wrapping type 2,
// holds subtables of format 1 (per first glyph a list of second glyphs with value records) or format 2 (a
// class-pair matrix of value records). Within a lookup the first subtable that matches a pair decides; the
// lookups' adjustments add up. The adjustment is the first value record's horizontal advance.

namespace {

// Big-endian reads that give 0 outside the data, so a damaged table reads as empty rather than out of bounds.
struct Reader {
    const std::vector<uint8_t>& bytes;
    uint32_t U16(uint32_t at) const { return at + 2 <= bytes.size() ? (bytes[at] << 8) | bytes[at + 1] : 0; }
    int32_t S16(uint32_t at) const { return static_cast<int16_t>(U16(at)); }
    uint32_t U32(uint32_t at) const { return (U16(at) << 16) | U16(at + 2); }
};

// The coverage index of glyph in the coverage table at offset, or -1.
int CoverageIndex(const Reader& r, uint32_t coverage, int glyph) {
    const uint32_t format = r.U16(coverage);
    const uint32_t count = r.U16(coverage + 2);
    for (uint32_t i = 0; i < count; ++i) {
        if (format == 1 && static_cast<int>(r.U16(coverage + 4 + 2 * i)) == glyph) {
            return static_cast<int>(i);
        }
        if (format == 2) {
            const uint32_t range = coverage + 4 + 6 * i;
            const int start = static_cast<int>(r.U16(range));
            if (glyph >= start && glyph <= static_cast<int>(r.U16(range + 2))) {
                // A range stores the index of its first glyph: for glyphs 40 to 50 starting at
                // index 5, glyph 43 has index 5 + 43 - 40 = 8.
                return static_cast<int>(r.U16(range + 4)) + glyph - start;
            }
        }
    }
    return -1;
}

// The class of glyph in the class-definition table at offset; 0 for glyphs it does not list.
uint32_t GlyphClass(const Reader& r, uint32_t classDef, int glyph) {
    const uint32_t format = r.U16(classDef);
    if (format == 1) {
        const int start = static_cast<int>(r.U16(classDef + 2));
        const int count = static_cast<int>(r.U16(classDef + 4));
        return (glyph >= start && glyph < start + count) ? r.U16(classDef + 6 + 2 * (glyph - start)) : 0;
    }
    if (format == 2) {
        const uint32_t count = r.U16(classDef + 2);
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t range = classDef + 4 + 6 * i;
            if (glyph >= static_cast<int>(r.U16(range)) && glyph <= static_cast<int>(r.U16(range + 2))) {
                return r.U16(range + 4);
            }
        }
    }
    // Class 0 is a real row or column of the class matrix, so this is not a miss.
    return 0;
}

// Bytes of a value record of the given format: two per field present.
uint32_t ValueRecordSize(uint32_t format) {
    // Each bit set in the low byte stands for one 16-bit field: format 5 has two of them, 4 bytes.
    return 2 * static_cast<uint32_t>(std::popcount(format & 0xFFu));
}

// The horizontal advance of a value record (0 when the format has none).
int32_t XAdvance(const Reader& r, uint32_t record, uint32_t format) {
    if ((format & 4u) == 0) {
        return 0;
    }
    // Fields are stored in bit order and absent ones take no room, so those of bits 1 and 2 come
    // before the advance: it lies at offset 2 in format 5 and at 0 in format 4.
    return r.S16(record + ValueRecordSize(format & 3u));
}

uint32_t FindTable(const Reader& r, const char tag[4]) {
    const uint32_t tables = r.U16(4);
    for (uint32_t i = 0; i < tables; ++i) {
        // The table directory follows a 12-byte header, with 16 bytes per table and the table's
        // offset at byte 8 of its entry. The header occupies offset 0, which leaves 0 free to mean
        // "not found".
        const uint32_t entry = 12 + 16 * i;
        if (r.U32(entry) == ((uint32_t(uint8_t(tag[0])) << 24) | (uint32_t(uint8_t(tag[1])) << 16) |
                             (uint32_t(uint8_t(tag[2])) << 8) | uint32_t(uint8_t(tag[3])))) {
            return r.U32(entry + 8);
        }
    }
    return 0;
}

} // namespace

void TrueTypeFont::ReadKerningLookups() {
    pairSubtables.clear();
    lookupStarts.clear();
    const Reader r{data};
    const uint32_t gpos = FindTable(r, "GPOS");
    if (gpos == 0) {
        return;
    }
    // These offsets count from the start of the table that holds them, so each level down adds its
    // own base.
    const uint32_t features = gpos + r.U16(gpos + 6);
    const uint32_t lookups = gpos + r.U16(gpos + 8);
    std::vector<uint32_t> lookupIndices;
    const uint32_t featureCount = r.U16(features);
    for (uint32_t f = 0; f < featureCount; ++f) {
        const uint32_t record = features + 2 + 6 * f;
        if (r.U32(record) != 0x6B65726Eu) { // "kern"
            continue;
        }
        const uint32_t feature = features + r.U16(record + 4);
        const uint32_t count = r.U16(feature + 2);
        for (uint32_t i = 0; i < count; ++i) {
            lookupIndices.push_back(r.U16(feature + 4 + 2 * i));
        }
    }
    // Several scripts or languages may name the same lookup; if repeats stayed in, Kerning would
    // add its adjustment more than once.
    std::sort(lookupIndices.begin(), lookupIndices.end());
    lookupIndices.erase(std::unique(lookupIndices.begin(), lookupIndices.end()), lookupIndices.end());
    for (const uint32_t index : lookupIndices) {
        if (index >= r.U16(lookups)) {
            continue;
        }
        const uint32_t lookup = lookups + r.U16(lookups + 2 + 2 * index);
        const uint32_t type = r.U16(lookup);
        const uint32_t subtableCount = r.U16(lookup + 4);
        // Marks where this lookup's subtables begin in the flat list; the next lookup's start is
        // its end. Lookups with 2, 0 and 3 pair subtables give starts 0, 2 and 2, the middle one
        // an empty range.
        lookupStarts.push_back(pairSubtables.size());
        for (uint32_t s = 0; s < subtableCount; ++s) {
            uint32_t subtable = lookup + r.U16(lookup + 6 + 2 * s);
            // An extension subtable holds the wrapped type at byte 2 and a 32-bit offset at byte
            // 4, counted from the extension subtable itself. One that wraps another type is
            // skipped by the branch below.
            if (type == 9 && r.U16(subtable + 2) == 2) {
                subtable += r.U32(subtable + 4);
            } else if (type != 2) {
                continue;
            }
            pairSubtables.push_back(subtable);
        }
    }
}

// The result is in font units. matched is kept apart from it because a pair found with an
// adjustment of 0 must still end the search in its lookup.
double TrueTypeFont::PairAdjustment(uint32_t subtable, int first, int second, bool* matched) const {
    const Reader r{data};
    *matched = false;
    const uint32_t format = r.U16(subtable);
    const int coverageIndex = CoverageIndex(r, subtable + r.U16(subtable + 2), first);
    if (coverageIndex < 0) {
        return 0.0;
    }
    const uint32_t format1 = r.U16(subtable + 4);
    const uint32_t format2 = r.U16(subtable + 6);
    const uint32_t recordSize = ValueRecordSize(format1) + ValueRecordSize(format2);
    if (format == 1) {
        if (static_cast<uint32_t>(coverageIndex) >= r.U16(subtable + 8)) {
            return 0.0;
        }
        const uint32_t pairSet = subtable + r.U16(subtable + 10 + 2 * coverageIndex);
        const uint32_t count = r.U16(pairSet);
        for (uint32_t i = 0; i < count; ++i) {
            // A record is the second glyph's index and both value records, so its size depends on
            // the formats: formats 4 and 0 give 2 + 2 = 4 bytes.
            const uint32_t record = pairSet + 2 + i * (2 + recordSize);
            if (static_cast<int>(r.U16(record)) == second) {
                *matched = true;
                return XAdvance(r, record + 2, format1);
            }
        }
        // The first glyph is covered but the pair is not listed; as matched is still false,
        // Kerning goes on to the lookup's next subtable.
        return 0.0;
    }
    if (format == 2) {
        const uint32_t class1 = GlyphClass(r, subtable + r.U16(subtable + 8), first);
        const uint32_t class2 = GlyphClass(r, subtable + r.U16(subtable + 10), second);
        const uint32_t class1Count = r.U16(subtable + 12);
        const uint32_t class2Count = r.U16(subtable + 14);
        if (class1 >= class1Count || class2 >= class2Count) {
            return 0.0;
        }
        *matched = true;
        // Rows are the first glyph's classes, columns the second's. With 10 columns and 2-byte
        // records, classes 2 and 3 are read at 16 + (2 × 10 + 3) × 2 = 62. A cell counts as a
        // match even when it holds 0.
        return XAdvance(r, subtable + 16 + (class1 * class2Count + class2) * recordSize, format1);
    }
    return 0.0;
}

double TrueTypeFont::Kerning(uint32_t first, uint32_t second) const {
    const int a = Glyph(first);
    const int b = Glyph(second);
    if (a == 0 || b == 0) {
        return 0.0;
    }
    double units = 0.0;
    for (std::size_t l = 0; l < lookupStarts.size(); ++l) {
        const std::size_t end = (l + 1 < lookupStarts.size()) ? lookupStarts[l + 1] : pairSubtables.size();
        for (std::size_t s = lookupStarts[l]; s < end; ++s) {
            bool matched = false;
            const double value = PairAdjustment(pairSubtables[s], a, b, &matched);
            if (matched) {
                units += value;
                break;
            }
        }
    }
    // With a capital H of 1,400 units, a sum of -70 comes back as -0.05; negative values draw the
    // pair together.
    return units * unitScale;
}

// ---------------------------------------------------------------------------------------------------------------
// Windows-1252
// ---------------------------------------------------------------------------------------------------------------

uint32_t Cp1252ToUnicode(uint8_t code) {
    static constexpr uint16_t kRow80[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                            0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    // Codes outside 0x80 to 0x9F equal their Unicode code points, as in Latin-1, so 0xE9 comes
    // back as 0xE9; the table serves the 32 codes between.
    return (code >= 0x80 && code < 0xA0) ? kRow80[code - 0x80] : code;
}

} // namespace assetgen
