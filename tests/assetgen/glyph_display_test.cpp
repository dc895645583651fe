// The generated glyph models drawn with the engine on a real window (run under xvfb-run) and read back: the text
// "AV 0123 °" laid out with each font's metrics and kerning shows every glyph inside the box its metrics and
// model give, and nothing elsewhere. The frame is kept as build/assetgen_glyphs.png for a look. Skipped without
// a display.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "../engine/display_support.h"
#include "generated_assets.h"
#include "graphics/font_tables.h"

#include "asset_manager.h"
#include "kos_device.h"
#include "ostra_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 640; // px; the camera maps one world unit to one pixel, origin at the centre, y up
constexpr int kHeight = 240;
constexpr float kTextSize = 40.0f; // px per font size unit
constexpr float kLeft = -300.0f;   // px, where both lines start
constexpr int kMargin = 2;         // px allowed around a glyph's box for edge smoothing

// A drawn glyph and the pixel box its model should cover.
struct PlacedGlyph {
    const obasic::ModelAsset* model;
    float x; // origin, px
    float y;
    float x0, y0, x1, y1; // expected box, px
};

const GlyphMetrics* FindMetrics(const FontTables& tables, uint8_t code) {
    for (const GlyphMetrics& m : tables.metrics) {
        if (m.code == code) {
            return &m;
        }
    }
    return nullptr;
}

float Kerning(const FontTables& tables, uint8_t first, uint8_t second) {
    for (const KerningPair& pair : tables.kerning) {
        if (pair.key == KerningKey(first, second)) {
            return pair.adjustment;
        }
    }
    return 0.0f;
}

// Lays text out from (kLeft, baseline) as the text renderer does: the pen moves by kerning and left bearing to
// the glyph's origin, then by width and right bearing. The box's height comes from the compiled model.
std::vector<PlacedGlyph> Layout(const obasic::AssetManager& assets, const koCompiledScene& pack, const char* font,
                                const FontTables& tables, const std::string& text, float baseline) {
    std::vector<PlacedGlyph> placed;
    float pen = kLeft;
    uint8_t previous = 0;
    for (const char c : text) {
        const uint8_t code = static_cast<uint8_t>(c);
        const std::string name = std::string("font_") + font + "_" + c;
        const GlyphMetrics* metrics = FindMetrics(tables, code);
        const obasic::SceneObjectAsset* glyph = assets.GetSceneObject(name);
        const koSceneObjectHeader* header = generated_assets::FindObject(pack, name);
        EXPECT_TRUE(metrics != nullptr && glyph != nullptr && header != nullptr) << name;
        if (metrics == nullptr || glyph == nullptr || header == nullptr) {
            return placed;
        }
        pen += (Kerning(tables, previous, code) + metrics->leftBearing) * kTextSize;
        if (glyph->model != nullptr) {
            placed.push_back({glyph->model, pen, baseline, pen + header->boundsMin[0] * kTextSize,
                              baseline + header->boundsMin[1] * kTextSize, pen + header->boundsMax[0] * kTextSize,
                              baseline + header->boundsMax[1] * kTextSize});
        }
        pen += (metrics->width + metrics->rightBearing) * kTextSize;
        previous = code;
    }
    return placed;
}

TEST(GlyphDisplayTest, BothFontsDrawTheirGlyphsWhereTheMetricsPutThem) {
    if (!display_support::HasDisplay()) {
        GTEST_SKIP() << "no display";
    }
    OstraEngine engine;
    ASSERT_EQ(display_support::OpenOpenGlWindow(engine, L"glyph display test", kWidth, kHeight,
                                                std::filesystem::path(VNH_BUILD_DIR).wstring()),
              0);
    obasic::AssetManager& assets = engine.assetManager;
    assets.engine = &engine;
    for (const std::string& pack : generated_assets::PackNames()) {
        const std::wstring path = std::filesystem::path(generated_assets::Directory() + pack).wstring();
        ASSERT_EQ(assets.LoadSceneFile(path.c_str(), true, pack == "wvdlc_bld"), 0) << pack;
    }
    const std::wstring smoke = std::filesystem::path(generated_assets::Directory() + "steam_particle.png").wstring();
    ASSERT_EQ(assets.LoadTexture(smoke.c_str(), "Smoke"), 0);

    const std::string text = "AV 0123 \xB0";
    std::vector<PlacedGlyph> glyphs = Layout(assets, generated_assets::ReadPack("font_rubik_extra_bold"),
                                             "rubik_extra_bold", kRubikExtraBoldTables, text, 30.0f);
    const std::vector<PlacedGlyph> monospaced = Layout(assets, generated_assets::ReadPack("font_courier_prime_bold"),
                                                       "courier_prime_bold", kCourierPrimeBoldTables, text, -70.0f);
    ASSERT_EQ(glyphs.size(), 7u);
    ASSERT_EQ(monospaced.size(), 7u);
    EXPECT_LT(glyphs[1].x0, glyphs[0].x1) << "A and V are kerned together";
    glyphs.insert(glyphs.end(), monospaced.begin(), monospaced.end());

    display_support::TestStages stages;
    ASSERT_EQ(stages.Open(engine, kWidth, kHeight), 0);
    ASSERT_EQ(stages.Finish(engine), 0);
    for (int frame = 0; frame < 2; ++frame) {
        ASSERT_EQ(engine.StartFrame(), 0);
        for (const PlacedGlyph& glyph : glyphs) {
            stages.object.transform = koMath::MatMult(koMath::TranslationTransform({glyph.x, glyph.y, 0.0f, 0.0f}),
                                                      koMath::ScaleTransform({kTextSize, kTextSize, 1.0f, 1.0f}));
            ASSERT_EQ(engine.DrawModel(1, glyph.model, 5), 0);
        }
        ASSERT_EQ(display_support::EndFrameWithoutLeakChecks(engine), 0);
    }
    std::vector<uint8_t> pixels(kWidth * kHeight * 4);
    ASSERT_EQ(engine.device->ReadRenderTarget(stages.target, pixels.data()), 0);
    stbi_write_png((std::string(VNH_BUILD_DIR) + "/assetgen_glyphs.png").c_str(), kWidth, kHeight, 4, pixels.data(),
                   kWidth * 4);

    // Pixel (px, py) from the top-left is world (px - w/2 + 0.5, h/2 - py - 0.5).
    std::vector<int> lit(glyphs.size(), 0);
    int stray = 0;
    for (int py = 0; py < kHeight; ++py) {
        for (int px = 0; px < kWidth; ++px) {
            if (pixels[4 * (py * kWidth + px)] < 128) {
                continue;
            }
            const float x = px - kWidth / 2 + 0.5f;
            const float y = kHeight / 2 - py - 0.5f;
            bool inside = false;
            for (std::size_t g = 0; g < glyphs.size(); ++g) {
                const PlacedGlyph& box = glyphs[g];
                if (x >= box.x0 - kMargin && x <= box.x1 + kMargin && y >= box.y0 - kMargin && y <= box.y1 + kMargin) {
                    ++lit[g];
                    inside = true;
                }
            }
            stray += inside ? 0 : 1;
        }
    }
    EXPECT_EQ(stray, 0) << "lit pixels outside every glyph's box";
    for (std::size_t g = 0; g < glyphs.size(); ++g) {
        const PlacedGlyph& box = glyphs[g];
        const float area = (box.x1 - box.x0) * (box.y1 - box.y0);
        EXPECT_GT(lit[g], 0.15f * area) << "glyph " << g << " at x " << box.x0 << " shows too little";
    }

    EXPECT_EQ(stages.Close(engine), 0);
    EXPECT_EQ(engine.Destroy(), 0);
}

} // namespace
