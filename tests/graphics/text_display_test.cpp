// A paragraph of wrapped, justified text drawn by the text renderer through the instance buffer and the game's
// instanced program on a real window (run under xvfb-run), read back and checked against the box it was laid
// out in; the frame is also written to <build>/text_display.png for a look. Skipped without a display.
#include "game_display_fixture.h"

#include "graphics/geometry_text_renderer.h"
#include "kos_color.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 480; // px; the interface camera puts (0, 0) at the screen centre, y up
constexpr int kHeight = 320;
constexpr float kSize = 16.0f;                                // px
constexpr float kBox[4] = {-200.0f, -100.0f, 200.0f, 140.0f}; // min x, min y, max x, max y (px)
constexpr int kMargin = 2;                                    // px allowed for edge smoothing

class TextDisplayTest : public game_display::GameDisplayTest {
protected:
    void SetUp() override {
        Open(kWidth, kHeight, L"text display test");
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        ASSERT_NO_FATAL_FAILURE(LoadTextFont());
    }
};

TEST_F(TextDisplayTest, AJustifiedParagraphFillsItsBox) {
    const std::string text = "Welcome to Varnholt, a physically realistic simulation of a miniature steam engine. All "
                             "engine sounds in this application are procedurally generated in real-time using a "
                             "physically-based fluid simulation. Have fun!\nBoiler at 212\xB0"
                             "F \xB7 \xA9 2026";
    GeometryTextRenderer renderer;
    renderer.Initialize(&app);
    renderer.Initialize(&font, &app.instanceBuffer, shaders.GetUiStageFlags());
    const koMath::Vector box = {kBox[0], kBox[1], kBox[2], kBox[3]};

    // The same layout into a list tells where the lines are and which of them are broken at the box's edge.
    TextInstanceList layout;
    renderer.Size = kSize;
    renderer.DrawWrapped(text, box, true, &layout);
    std::vector<float> baselines;
    for (const GlyphInstance& item : layout.items) {
        if (baselines.empty() || baselines.back() != item.y) {
            baselines.push_back(item.y);
        }
    }
    ASSERT_GE(baselines.size(), 5u);

    ASSERT_NO_FATAL_FAILURE(BeginDrawing());
    renderer.BeginFrame();
    renderer.Size = kSize;
    renderer.Color = koColor::LinearToSrgbPacked({1.0f, 1.0f, 1.0f, 1.0f});
    renderer.DrawWrapped(text, box, true);
    renderer.LateRender();
    ASSERT_NO_FATAL_FAILURE(FinishDrawing());
    const std::vector<uint8_t> pixels = ReadFrame("text_display.png");

    // Per line (the band from its descenders to its cap height), the lit extent in x.
    struct Extent {
        int lit = 0;
        float minX = FLT_MAX;
        float maxX = -FLT_MAX;
    };
    std::vector<Extent> lines(baselines.size());
    int stray = 0;
    for (int py = 0; py < kHeight; ++py) {
        for (int px = 0; px < kWidth; ++px) {
            const uint8_t* p = &pixels[4 * (py * kWidth + px)];
            if (std::max({p[0], p[1], p[2]}) < 128) {
                continue;
            }
            const float x = px - kWidth / 2 + 0.5f; // pixel centre, from the screen centre, y up
            const float y = kHeight / 2 - py - 0.5f;
            bool inLine = false;
            for (size_t i = 0; i < baselines.size(); ++i) {
                if (y >= baselines[i] - 0.4f * kSize && y <= baselines[i] + 1.1f * kSize) {
                    Extent& e = lines[i];
                    ++e.lit;
                    e.minX = std::min(e.minX, x);
                    e.maxX = std::max(e.maxX, x);
                    inLine = true;
                }
            }
            // Ascenders (l, h, d) rise a little above the capitals, which end at the box's top.
            const bool inBox =
                x >= kBox[0] - kMargin && x <= kBox[2] + kMargin && y >= kBox[1] && y <= kBox[3] + 0.1f * kSize;
            stray += (inLine && inBox) ? 0 : 1;
        }
    }
    EXPECT_EQ(stray, 0) << "lit pixels outside the box's lines";
    EXPECT_FLOAT_EQ(baselines[0], kBox[3] - kSize) << "the first line hangs one size below the top";
    const size_t lastOfFirstParagraph = baselines.size() - 2;
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        const Extent& e = lines[i];
        EXPECT_GT(e.lit, 150) << "a line of glyphs shows";
        EXPECT_LT(e.minX, kBox[0] + 4.0f) << "every line starts at the left edge";
        if (i < lastOfFirstParagraph) {
            EXPECT_GT(e.maxX, kBox[2] - 4.0f) << "a broken line is stretched to the right edge";
        } else {
            EXPECT_LT(e.maxX, kBox[2] - 30.0f) << "a paragraph's last line keeps its width";
        }
    }
}

} // namespace
