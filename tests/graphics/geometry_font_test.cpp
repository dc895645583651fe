// The glyph fonts without a window: the shared glyph-index map, glyphs found by name with their metrics rows,
// and kerning lookups, including characters above 127.
#include "instanced_drawing_fixture.h"

#include "graphics/geometry_font.h"

#include <gtest/gtest.h>

namespace {

// Printable ASCII maps to its code minus 32, so 'A' is 65 - 32 = 33 and '~' is 94. The extras fill
// 95 to 108. Unmapped characters share index 0 with the space, so a 0 alone doesn't tell whether a
// character is known.
TEST(GlyphIndexTest, PrintableAsciiThenTheFourteenExtraCharacters) {
    const std::pair<char, int32_t> cases[] = {{' ', 0},      {'!', 1},     {'A', 33},     {'~', 94},
                                              {'\xA2', 95},  {'\xB0', 98}, {'\xB7', 103}, {'\x80', 107},
                                              {'\x99', 108}, {'\x01', 0},  {'\xFF', 0},   {'\n', 0}};
    for (const auto& [character, index] : cases) {
        // The cast to uint8_t prints the code as 0 to 255, since a plain char above 127 is
        // negative where char is signed.
        EXPECT_EQ(GetGlyphIndex(character), index) << static_cast<int>(static_cast<uint8_t>(character));
    }
}

TEST(GeometryFontTest, KerningByPairInBothOrdersAndNoneForTheMonospacedFont) {
    GeometryFont text;
    GeometryFont monospaced;
    // An empty asset manager offers no glyph models, yet kerning still works, because it comes
    // from the tables passed to Load. The returned glyph counts are therefore ignored.
    obasic::AssetManager none;
    text.Load(none, "rubik_extra_bold", 1.0f, kRubikExtraBoldTables);
    monospaced.Load(none, "courier_prime_bold", 1.0f, kCourierPrimeBoldTables);
    struct Case {
        char first, second;
        float adjustment;
    };
    // 'A' followed by 'B' stands for a pair without kerning, which gives 0 and not an error.
    const Case cases[] = {{'A', 'V', -0.0852f}, {'V', 'A', -0.0852f}, {'A', 'B', 0.0f},    {'L', 'T', -0.1498f},
                          {' ', 'y', -0.0367f}, {'"', 'A', -0.0911f}, {'y', '.', -0.0676f}};
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(text.GetKerning(c.first, c.second), c.adjustment) << c.first << c.second;
    }
    // Every pair of the table is found under its own characters, those above 127 (©, °, ·) included.
    int above127 = 0;
    for (const KerningPair& pair : kRubikExtraBoldTables.kerning) {
        // A key holds the first character in its low byte and the second in the next one: 'A'
        // (0x41) before 'V' (0x56) is 0x5641.
        const char first = static_cast<char>(pair.key & 0xFF);
        const char second = static_cast<char>(pair.key >> 8);
        above127 += (first < 0 || second < 0) ? 1 : 0;
        ASSERT_EQ(text.GetKerning(first, second), pair.adjustment) << std::hex << pair.key;
    }
    // Makes sure the loop met at least one character above 127, so the check can't pass on ASCII
    // pairs alone.
    EXPECT_GT(above127, 0);
    // The counters are int because a signed char could never reach 128 and the loop would not end.
    // All 256 * 256 ordered pairs are tried.
    for (int first = -128; first < 128; ++first) {
        for (int second = -128; second < 128; ++second) {
            ASSERT_EQ(monospaced.GetKerning(static_cast<char>(first), static_cast<char>(second)), 0.0f);
        }
    }
}

using GeometryFontLoadTest = instanced_fixtures::InstancedDrawingTest;

TEST_F(GeometryFontLoadTest, GlyphsFoundByNameTakeTheirMetricsRow) {
    LoadPack(instanced_fixtures::GlyphPack("test", "Aa\xB0\x01"));
    GeometryFont font;
    // Five glyphs: the four characters given to the pack and the space.
    EXPECT_EQ(font.Load(app.engine.assetManager, "test", 1.0f, kRubikExtraBoldTables), 5);
    const obasic::ModelAsset* modelA = app.engine.assetManager.GetModelAsset("font_test_A");
    ASSERT_NE(modelA, nullptr);

    struct Case {
        char character;
        bool hasModel;
        float leftBearing, width, rightBearing;
    };
    // Row 98 is the index that the glyph-index map gives '\xB0', so the metrics must be found
    // through the map and not by character code.
    const GlyphMetrics& degree = kRubikExtraBoldTables.metrics[98];
    const Case cases[] = {
        {'A', true, -0.0088f, 1.0956f, -0.0073f},
        {'a', true, 0.0323f, 0.7887f, 0.0690f},
        {' ', false, 0.0f, 0.0f, 0.1909f}, // a placeholder without a mesh
        {'\xB0', true, degree.leftBearing, degree.width, degree.rightBearing},
        {'\x01', true, 0.0f, 0.0f, 0.1909f}, // outside the glyph-index map: the space's metrics
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.character));
        const GeometryFont::Glyph* glyph = font.GetGlyph(c.character);
        ASSERT_NE(glyph, nullptr);
        EXPECT_EQ(glyph->character, c.character);
        EXPECT_EQ(glyph->model != nullptr, c.hasModel);
        EXPECT_EQ(glyph->leftBearing, c.leftBearing);
        EXPECT_EQ(glyph->width, c.width);
        EXPECT_EQ(glyph->rightBearing, c.rightBearing);
    }
    // The glyph points at the asset manager's own model, not at a copy.
    EXPECT_EQ(font.GetGlyph('A')->model, modelA);
    // The metrics table covers 'B' too, but a glyph exists only if the pack names it, so callers
    // must expect null.
    EXPECT_EQ(font.GetGlyph('B'), nullptr);
    EXPECT_EQ(font.GetGlyph('\x81'), nullptr);

    // Another name finds nothing; a scale that cannot divide a size counts as 1.
    GeometryFont missing;
    EXPECT_EQ(missing.Load(app.engine.assetManager, "other", 0.0f, kRubikExtraBoldTables), 0);
    EXPECT_EQ(missing.GetGlyph('A'), nullptr);
    EXPECT_EQ(missing.GetScale(), 1.0f);
}

} // namespace
