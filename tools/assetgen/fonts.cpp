// The glyph fonts: glyph models for the font packs and the generated metrics and kerning tables.
#include "fonts.h"

#include "graphics/font_tables.h"

#include <cmath>
#include <cstdio>
#include <map>

namespace assetgen {

namespace {

// Prepares two glyph fonts, turns their outlines into named models for an asset pack, and prints
// their metrics and kerning as C++ source. LoadGlyphFonts has to run first, because it fills in
// the names, fixed rows and loaded font that the other two entry points read. Both of those walk
// kGlyphCodes, using the Unicode value to ask the font and the one-byte code to name or key the
// result. For the tables, values are rounded, overridden by the fixed rows, and then printed, with
// each notable disagreement left as a comment in the output.
constexpr MetricsRow kTextMetrics[] = {
    {32, 0.0, 0.0, 0.1909},       {33, 0.1469, 0.2952, 0.1454},  {65, -0.0088, 1.0956, -0.0073},
    {97, 0.0323, 0.7887, 0.0690}, {128, 0.0426, 1.0765, 0.0587},
};
constexpr MetricsRow kMonospacedMetrics[] = {
    {32, 0.0, 0.0, 0.51725},
    {33, 0.3856, 0.2634, 0.3856},
    {65, -0.0084, 1.0514, -0.0084},
    {97, 0.0927, 0.9006, 0.0413},
};
constexpr KerningRow kTextKerning[] = {
    {'A', 'V', -0.0852}, {'A', 'T', -0.1028}, {'A', 'Y', -0.1234}, {'A', 'W', -0.0426}, {'L', 'T', -0.1498},
    {'L', 'Y', -0.1439}, {'T', 'o', -0.1248}, {'T', 'e', -0.1248}, {'T', 'y', -0.0382}, {'T', '.', -0.0867},
    {'V', 'A', -0.0852}, {'V', 'a', -0.0896}, {'W', 'A', -0.0426}, {'Y', 'o', -0.1307}, {'F', 'a', -0.025},
    {'P', '.', -0.0808}, {'r', '.', -0.0778}, {'y', '.', -0.0676}, {'"', 'A', -0.0911}, {'a', 'v', -0.025},
    {'f', 'i', -0.0015}, {' ', 'y', -0.0367},
};

// Table values are kept to five decimals (a hundred-thousandth of the size unit).
double Round5(double value) {
    const double rounded = std::round(value * 1.0e5) / 1.0e5;
    // A tiny negative such as -0.000001 rounds to -0.0, which compares equal to 0.0 but would
    // print with a minus sign.
    return (rounded == 0.0) ? 0.0 : rounded; // no negative zero
}

// Whether a fixed value disagrees with the font's beyond the fixed value's four decimals.
bool Differs(double fixed, double fromFont) {
    // Half a unit of the fourth decimal is the most that rounding can account for: fixed 0.1909
    // agrees with 0.19085 but not with 0.19084. The extra 1e-9 keeps floating-point error from
    // reporting an exact half.
    return std::abs(fixed - fromFont) > 0.5e-4 + 1e-9;
}

// The shortest decimal of a five-decimal value, as a float literal.
std::string Literal(double value) {
    char text[32];
    std::snprintf(text, sizeof(text), "%.5f", Round5(value));
    std::string literal = text;
    // The fixed format always prints a decimal point, so the loop stops there at the latest and
    // zeros of the integer part survive: 0.19090 becomes 0.1909, and 10.00000 becomes "10.".
    while (literal.back() == '0') {
        literal.pop_back();
    }
    if (literal.back() == '.') {
        literal.push_back('0');
    }
    return literal + "f";
}

std::string CharacterName(uint8_t code) {
    char text[16];
    // The space and everything from 127 up take the hex form, so 32 gives 0x20. The names end up
    // in one-line comments of the generated source, where a raw control character could break the
    // line.
    if (code > 32 && code < 127) {
        std::snprintf(text, sizeof(text), "'%c'", code);
    } else {
        std::snprintf(text, sizeof(text), "0x%02X", code);
    }
    return text;
}

// The font's metrics for every glyph index, the fixed rows replacing the font's; the replaced rows that differ
// are described in notes.
std::vector<HorizontalMetrics> BuildMetrics(const GlyphFont& font, std::vector<std::string>* notes) {
    std::vector<HorizontalMetrics> metrics;
    // One entry is pushed per code, in kGlyphCodes order; WriteTables relies on this when it pairs
    // the two by index.
    for (const uint8_t code : kGlyphCodes) {
        HorizontalMetrics m = font.font.Metrics(Cp1252ToUnicode(code));
        m = {Round5(m.leftBearing), Round5(m.width), Round5(m.rightBearing)};
        // A fixed row whose code is not in kGlyphCodes has no effect. If a code had two rows, the
        // last would win, and it would be compared with the first rather than with the font.
        for (const MetricsRow& row : font.fixedMetrics) {
            if (row.code != code) {
                continue;
            }
            const HorizontalMetrics fixed = {row.leftBearing, row.width, row.rightBearing};
            if (Differs(fixed.leftBearing, m.leftBearing) || Differs(fixed.width, m.width) ||
                Differs(fixed.rightBearing, m.rightBearing)) {
                char note[160];
                std::snprintf(note, sizeof(note), "metrics %s: font %.5f %.5f %.5f, kept %.5g %.5g %.5g",
                              CharacterName(code).c_str(), m.leftBearing, m.width, m.rightBearing, fixed.leftBearing,
                              fixed.width, fixed.rightBearing);
                notes->push_back(note);
            }
            m = fixed;
        }
        metrics.push_back(m);
    }
    return metrics;
}

// The font's kerning between every two characters of the glyph-index map, the fixed rows replacing the font's;
// ordered by key.
std::map<uint16_t, double> BuildKerning(const GlyphFont& font, std::vector<std::string>* notes) {
    std::map<uint16_t, double> kerning;
    for (const uint8_t first : kGlyphCodes) {
        for (const uint8_t second : kGlyphCodes) {
            const double value = Round5(font.font.Kerning(Cp1252ToUnicode(first), Cp1252ToUnicode(second)));
            // The test follows the rounding, so an adjustment below half of the fifth decimal
            // leaves no entry.
            if (value != 0.0) {
                kerning[KerningKey(first, second)] = value;
            }
        }
    }
    for (const KerningRow& row : font.fixedKerning) {
        const uint16_t key = KerningKey(row.first, row.second);
        // An absent pair counts as zero, so a fixed row for a pair the font does not kern is noted
        // too: -0.0015 against 0 is well beyond the tolerance.
        const double fromFont = kerning.contains(key) ? kerning[key] : 0.0;
        if (Differs(row.adjustment, fromFont)) {
            char note[160];
            std::snprintf(note, sizeof(note), "kerning %s %s: font %.5f, kept %.5g", CharacterName(row.first).c_str(),
                          CharacterName(row.second).c_str(), fromFont, row.adjustment);
            notes->push_back(note);
        }
        // Inserts or overwrites, even with zero, unlike the font's own pairs.
        kerning[key] = row.adjustment;
    }
    return kerning;
}

void WriteTables(std::FILE* out, const GlyphFont& font) {
    // Both tables are built before anything is printed, because the notes they collect go above
    // the arrays.
    std::vector<std::string> notes;
    const std::vector<HorizontalMetrics> metrics = BuildMetrics(font, &notes);
    const std::map<uint16_t, double> kerning = BuildKerning(font, &notes);
    const std::string name = font.tablesName;
    // Requires tablesName to end in "Tables": kCourierPrimeBoldTables loses its last six
    // characters and gives kCourierPrimeBold. The two fonts need different stems, since their
    // arrays share one generated file.
    const std::string stem = name.substr(0, name.size() - std::string_view("Tables").size()); // kRubikExtraBold
    std::fprintf(out, "\n// %s, from %s.\n", font.assetName, font.file);
    for (const std::string& note : notes) {
        std::fprintf(out, "// Fixed row differing from the font: %s\n", note.c_str());
    }
    std::fprintf(out, "namespace {\nconstexpr GlyphMetrics %sMetrics[] = {\n", stem.c_str());
    for (int i = 0; i < kGlyphCount; ++i) {
        std::fprintf(out, "    {%d, %s, %s, %s},\n", kGlyphCodes[i], Literal(metrics[i].leftBearing).c_str(),
                     Literal(metrics[i].width).c_str(), Literal(metrics[i].rightBearing).c_str());
    }
    std::fprintf(out, "};\n");
    // C++ does not allow an array without elements, so an unkerned font gets no array and its
    // tables object takes {} instead.
    if (!kerning.empty()) {
        std::fprintf(out, "constexpr KerningPair %sKerning[] = {\n", stem.c_str());
        for (const auto& [key, value] : kerning) {
            std::fprintf(out, "    {0x%04X, %s},\n", key, Literal(value).c_str());
        }
        std::fprintf(out, "};\n");
    }
    std::fprintf(out, "} // namespace\n");
    const std::string kerningTable = kerning.empty() ? "{}" : stem + "Kerning";
    std::fprintf(out, "const FontTables %s = {%sMetrics, %s};\n", name.c_str(), stem.c_str(), kerningTable.c_str());
}

} // namespace

bool LoadGlyphFonts(const std::string& fontDirectory, GlyphFont* text, GlyphFont* monospaced) {
    text->assetName = "rubik_extra_bold";
    text->file = "rubik/800ExtraBold/Rubik_800ExtraBold.ttf";
    text->tablesName = "kRubikExtraBoldTables";
    // The game's text layout was tuned to a size unit of 681 font units, a little under this face's capital
    // height (700); its fixed rows and kerning are in that unit.
    text->sizeUnit = 681.0;
    text->fixedMetrics = kTextMetrics;
    text->fixedKerning = kTextKerning;
    monospaced->assetName = "courier_prime_bold";
    monospaced->file = "courier-prime/700Bold/CourierPrime_700Bold.ttf";
    monospaced->tablesName = "kCourierPrimeBoldTables";
    // Zero skips the SetSizeUnit call below, so the unit the font has after loading stays in
    // force.
    monospaced->sizeUnit = 0.0;
    monospaced->fixedMetrics = kMonospacedMetrics;
    monospaced->fixedKerning = {}; // the monospaced font is not kerned
    // Stops at the first failure: if the text font does not load, the monospaced one is described
    // but never loaded.
    for (GlyphFont* font : {text, monospaced}) {
        if (!font->font.Load(fontDirectory + "/" + font->file)) {
            return false;
        }
        if (font->sizeUnit > 0.0) {
            font->font.SetSizeUnit(font->sizeUnit);
        }
    }
    return true;
}

bool AddGlyphModels(const GlyphFont& font, AssetPack* pack) {
    bool ok = true;
    for (const uint8_t code : kGlyphCodes) {
        const uint32_t codepoint = Cp1252ToUnicode(code);
        if (!font.font.HasGlyph(codepoint)) {
            continue;
        }
        // The code is appended as a raw byte: 65 gives "font_rubik_extra_bold_A", while a code
        // above 127 makes a name that is not valid UTF-8.
        const std::string name = std::string("font_") + font.assetName + "_" + static_cast<char>(code);
        const Shape outline = font.font.GlyphShape(codepoint, kGlyphTolerance);
        const Mesh mesh = Triangulate(outline);
        // An empty outline is normal, as for the space; an outline that yields no triangles is an
        // error. The loop still goes on, so one run reports every such glyph, each getting a
        // placeholder.
        if (!outline.empty() && mesh.indices.empty()) {
            std::fprintf(stderr, "assetgen: the outline of character %d of %s cannot be filled\n", code, font.file);
            ok = false;
        }
        pack->Add(mesh.indices.empty() ? PlaceholderObject(name) : MeshObject(name, mesh));
    }
    return ok;
}

bool WriteFontTables(const std::string& path, const GlyphFont& text, const GlyphFont& monospaced) {
    // Binary mode keeps line endings as written, so the output is the same on every platform. An
    // existing file is emptied here, before any table is built.
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) {
        std::fprintf(stderr, "assetgen: cannot write %s\n", path.c_str());
        return false;
    }
    std::fprintf(out, "// Metrics and kerning of the glyph fonts, generated by tools/assetgen from the font files.\n"
                      "#include \"graphics/font_tables.h\"\n");
    WriteTables(out, text);
    WriteTables(out, monospaced);
    // The error flag has to be read before fclose, after which the stream is gone.
    const bool written = std::ferror(out) == 0;
    // fclose comes first in the condition so that it runs even after a failed write; its own
    // result catches errors in flushing the last buffered data.
    return (std::fclose(out) == 0) && written;
}

} // namespace assetgen
