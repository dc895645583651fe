// The generated packs and font tables: every pack loads through the asset manager, every glyph of the
// glyph-index map has its model in both fonts, the models agree with the tables, and the particle models are
// there at the sizes the particles are drawn at.
#include "generated_assets.h"
#include "graphics/font_tables.h"

#include "asset_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

namespace {

using generated_assets::FindObject;
using generated_assets::ReadPack;

// Checks the generated assets from three sides: loaded through obasic::AssetManager, read back as
// compiled scenes with ReadPack to measure object bounds, and as the font tables compiled into the
// test. Each FontCase ties a pack to the name used in its glyph objects and to its metrics and
// kerning, so the font checks loop over Fonts() and reach a glyph through GlyphName. The last test
// measures amount digits and particle models against fixed sizes.
struct FontCase {
    const char* pack;
    const char* assetName;
    const FontTables* tables;
    std::vector<int> fixedCodes; // rows the game's design fixes; their metrics need not match the outline
};

const std::vector<FontCase>& Fonts() {
    static const std::vector<FontCase> fonts = {
        {"font_rubik_extra_bold", "rubik_extra_bold", &kRubikExtraBoldTables, {32, 33, 65, 97, 128}},
        {"font_courier_prime_bold", "courier_prime_bold", &kCourierPrimeBoldTables, {32, 33, 65, 97}},
    };
    return fonts;
}

// The code is appended as one raw byte, so 'H' in the first font gives "font_rubik_extra_bold_H",
// and code 128 adds the single byte 0x80 rather than a UTF-8 sequence.
std::string GlyphName(const char* assetName, uint8_t code) {
    return std::string("font_") + assetName + "_" + static_cast<char>(code);
}

// Binary search over the pairs, which depends on the keys ascending; the font table test below
// checks that order. A pair without an entry has an adjustment of 0.
float Kerning(const FontTables& tables, uint8_t first, uint8_t second) {
    const uint16_t key = KerningKey(first, second);
    const auto found = std::lower_bound(tables.kerning.begin(), tables.kerning.end(), key,
                                        [](const KerningPair& pair, uint16_t k) { return pair.key < k; });
    // lower_bound stops at the first key that is not smaller, which may belong to another pair or
    // be the end, so the key is compared again.
    return (found != tables.kerning.end() && found->key == key) ? found->adjustment : 0.0f;
}

TEST(GeneratedPacksTest, EveryPackLoadsThroughTheAssetManagerWithTheNamesTheGameLooksUp) {
    obasic::AssetManager manager;
    // One manager takes all the packs, so the lookups below search everything loaded. The path
    // goes in without an extension, unlike in ReadPack, which adds ".koce" itself.
    for (const std::string& pack : generated_assets::PackNames()) {
        const std::wstring path = std::filesystem::path(generated_assets::Directory() + pack).wstring();
        ASSERT_EQ(manager.LoadSceneFile(path.c_str(), false, false), 0) << pack;
    }
    for (const char* name : {"ParticleQuad", "Coin", "Bill", "TextNum0", "TextNum5", "TextNum9", "TextNumDash"}) {
        const obasic::ModelAsset* model = manager.GetModelAsset(name);
        ASSERT_NE(model, nullptr) << name;
        EXPECT_GT(model->faceCount, 0) << name;
        EXPECT_EQ(model->vertexSize, 40) << name << ": the engine's standard vertex format";
    }
    for (const FontCase& font : Fonts()) {
        for (const uint8_t code : kGlyphCodes) {
            const obasic::SceneObjectAsset* glyph = manager.GetSceneObject(GlyphName(font.assetName, code));
            ASSERT_NE(glyph, nullptr) << font.assetName << " lacks character " << int(code);
            if (code == ' ') {
                EXPECT_EQ(glyph->model, nullptr) << "a space is a glyph without a model";
            } else {
                ASSERT_NE(glyph->model, nullptr) << font.assetName << " character " << int(code);
                EXPECT_GT(glyph->model->faceCount, 0);
            }
        }
    }
    // The steam texture is a loose file beside the packs, so only its presence is checked here.
    EXPECT_TRUE(std::filesystem::exists(generated_assets::Directory() + "steam_particle.png"));
}

TEST(GeneratedPacksTest, GlyphModelsStandOnTheBaselineFromTheirLeftBearingAndSpanTheirWidth) {
    for (const FontCase& font : Fonts()) {
        const koCompiledScene pack = ReadPack(font.pack);
        // ReadPack gives an empty scene for a file it cannot read; stopping here reports the pack
        // rather than a missing glyph.
        ASSERT_FALSE(pack.objects.empty()) << font.pack;
        for (int i = 0; i < kGlyphCount; ++i) {
            const GlyphMetrics& metrics = font.tables->metrics[i];
            // Row i of the metrics must describe glyph i of kGlyphCodes, because the bounds below
            // are compared with the metrics by that shared index.
            ASSERT_EQ(metrics.code, kGlyphCodes[i]);
            const koSceneObjectHeader* glyph = FindObject(pack, GlyphName(font.assetName, kGlyphCodes[i]));
            ASSERT_NE(glyph, nullptr);
            // An object that is not a mesh has no outline to measure, so only its presence is
            // required.
            if (glyph->type != kSceneObjectMesh) {
                continue;
            }
            // The font's recorded glyph box may stand a few font units off the flattened outline.
            EXPECT_NEAR(glyph->boundsMin[0], 0.0f, 0.01f)
                << "the model starts at the left bearing, code " << metrics.code;
            // Only the width check is skipped for the fixed rows; their models must still start at
            // x = 0. Since the left bearing is not part of the model, its right edge equals the
            // width alone.
            if (std::find(font.fixedCodes.begin(), font.fixedCodes.end(), metrics.code) == font.fixedCodes.end()) {
                EXPECT_NEAR(glyph->boundsMax[0], metrics.width, 0.01f) << font.pack << " code " << metrics.code;
            }
        }
        // Capitals stand on the baseline and are about one size unit tall.
        const koSceneObjectHeader* capital = FindObject(pack, GlyphName(font.assetName, 'H'));
        ASSERT_NE(capital, nullptr);
        EXPECT_NEAR(capital->boundsMin[1], 0.0f, 1e-4f);
        EXPECT_NEAR(capital->boundsMax[1], 1.0f, 0.03f);
    }
}

TEST(GeneratedPacksTest, FontTablesHoldTheDesignedRowsAndTheFontsKerning) {
    for (const FontCase& font : Fonts()) {
        ASSERT_EQ(font.tables->metrics.size(), static_cast<std::size_t>(kGlyphCount));
        // is_sorted fails when the comparison holds for a later element against the one before it.
        // With <=, equal neighbours fail too: keys 5, 6 pass, while 5, 5 do not.
        EXPECT_TRUE(std::is_sorted(font.tables->kerning.begin(), font.tables->kerning.end(),
                                   [](const KerningPair& a, const KerningPair& b) { return a.key <= b.key; }))
            << "kerning keys ascend, each once";
    }
    const FontTables& text = kRubikExtraBoldTables;
    const GlyphMetrics& space = text.metrics[0];
    EXPECT_EQ(space.code, 32);
    EXPECT_FLOAT_EQ(space.rightBearing, 0.1909f);
    // Near the start of the table a row is the code minus 32, so 'A' (65) is row 33. This does not
    // hold throughout: code 128 is in row 107, not 96.
    EXPECT_FLOAT_EQ(text.metrics['A' - 32].width, 1.0956f);
    EXPECT_EQ(text.metrics[107].code, 128);
    EXPECT_FLOAT_EQ(text.metrics[107].width, 1.0765f);
    EXPECT_FLOAT_EQ(Kerning(text, 'A', 'V'), -0.0852f);
    EXPECT_FLOAT_EQ(Kerning(text, 'V', 'A'), -0.0852f);
    EXPECT_FLOAT_EQ(Kerning(text, ' ', 'y'), -0.0367f);
    EXPECT_FLOAT_EQ(Kerning(text, 'A', 'B'), 0.0f);
    EXPECT_GT(text.kerning.size(), 1000u) << "the rest of the pairs come from the font";

    const FontTables& monospaced = kCourierPrimeBoldTables;
    EXPECT_TRUE(monospaced.kerning.empty());
    EXPECT_FLOAT_EQ(monospaced.metrics[0].rightBearing, 0.51725f);
    // Every glyph of the monospaced font must advance by the same amount, about 1.0345, within
    // rounding of the three summed metrics. Row 0, the space, is left out; its right bearing,
    // checked above, is half that advance, 0.51725.
    for (const GlyphMetrics& m : monospaced.metrics.subspan(1)) {
        const float advance = m.leftBearing + m.width + m.rightBearing;
        EXPECT_GE(advance, 1.0343f) << "code " << m.code;
        EXPECT_LE(advance, 1.0347f) << "code " << m.code;
    }
}

TEST(GeneratedPacksTest, AmountDigitsAreCentredAndFitTheirSpacing) {
    const koCompiledScene pack = ReadPack("assets_dlc");
    for (const std::string name : {"TextNum0", "TextNum1", "TextNum4", "TextNum8", "TextNumDash"}) {
        const koSceneObjectHeader* digit = FindObject(pack, name);
        ASSERT_NE(digit, nullptr) << name;
        // Bounds symmetric about x = 0 mean a figure can be placed by its middle: one 0.008 wide
        // must run from -0.004 to 0.004.
        EXPECT_NEAR(digit->boundsMin[0], -digit->boundsMax[0], 1e-5f) << name << " is centred";
        // Drawn at 0.4 times, 0.0035 apart: a figure must stay narrower than 0.00875.
        EXPECT_LT(digit->boundsMax[0] - digit->boundsMin[0], 0.00875f) << name;
    }
    const koSceneObjectHeader* zero = FindObject(pack, "TextNum0");
    ASSERT_NE(zero, nullptr);
    EXPECT_NEAR(zero->boundsMin[1], -zero->boundsMax[1], 0.001f) << "centred vertically";
    // Particles scale their model by the particle size: a coin of radius 1, a bill of 2.4 by 1.2.
    const struct {
        const char* name;
        float halfWidth;
        float halfHeight;
    } particles[] = {{"Coin", 1.0f, 1.0f}, {"Bill", 1.2f, 0.6f}};
    // Comparing all four edges checks centring as well as size. The bill must span -1.2 to 1.2
    // across and -0.6 to 0.6 up, so a model of the right size that sits off the origin fails.
    for (const auto& particle : particles) {
        const koSceneObjectHeader* model = FindObject(pack, particle.name);
        ASSERT_NE(model, nullptr) << particle.name;
        EXPECT_NEAR(model->boundsMin[0], -particle.halfWidth, 1e-3f) << particle.name;
        EXPECT_NEAR(model->boundsMax[0], particle.halfWidth, 1e-3f) << particle.name;
        EXPECT_NEAR(model->boundsMin[1], -particle.halfHeight, 1e-3f) << particle.name;
        EXPECT_NEAR(model->boundsMax[1], particle.halfHeight, 1e-3f) << particle.name;
    }
}

} // namespace
