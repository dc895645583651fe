// The engine scene drawn through the game's shaders on a real window (run under xvfb-run), with the controls
// shown: the dials and sliders light up where the build placed them. The art is not loaded, so only the
// controls are drawn. The frame is also written to <build>/engine_scene_display.png for a look. Skipped without
// a display.
#include "../graphics/game_display_fixture.h"

#include "app/settings.h"
#include "graphics/geometry_font.h"
#include "graphics/geometry_text_renderer.h"
#include "graphics/instance_buffer.h"
#include "placed_engine_scene.h"
#include "ui/bounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 800; // px; (0, 0) at the screen centre, y up
constexpr int kHeight = 440;
constexpr float kScale = 2400.0f;                            // px per scene unit
constexpr koMath::Vector kOrigin{-120.0f, 0.0f, 0.0f, 1.0f}; // px, where the scene's origin is drawn

class EngineSceneDisplayTest : public game_display::GameDisplayTest {
protected:
    void SetUp() override {
        testing::internal::CaptureStderr(); // every sprite model is missing
        OpenWithText(kWidth, kHeight, L"engine scene display test");
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        app.paused = false;
        app.activePalette = app.darkPalette; // light ink on the black frame
        app.settings = std::make_unique<Settings>();
        app.settings->autohideControls = 0;
    }

    void TearDown() override {
        GameDisplayTest::TearDown();
        testing::internal::GetCapturedStderr();
    }

    // Share of the pixels lit in a rectangle around a scene point (px half-size).
    double LitAround(const std::vector<uint8_t>& pixels, float sceneX, float sceneY, int half) const {
        const int cx = static_cast<int>(kOrigin.x + kScale * sceneX + kWidth / 2);
        const int cy = static_cast<int>(kHeight / 2 - (kOrigin.y + kScale * sceneY));
        int lit = 0;
        int total = 0;
        for (int py = std::max(0, cy - half); py < std::min(kHeight, cy + half); ++py) {
            for (int px = std::max(0, cx - half); px < std::min(kWidth, cx + half); ++px) {
                const uint8_t* p = &pixels[4 * (py * kWidth + px)];
                lit += std::max({p[0], p[1], p[2]}) >= 40 ? 1 : 0;
                ++total;
            }
        }
        return total > 0 ? double(lit) / total : 0.0;
    }
};

TEST_F(EngineSceneDisplayTest, ControlsAreDrawnWhereTheBuildPutThem) {
    scenetest::PlacedEngineScene engine;
    engine.Build(app, kScale, kOrigin);

    for (int frame = 0; frame < 30; ++frame) { // the controls fade in
        ASSERT_NO_FATAL_FAILURE(DrawObjectFrame(1.0f / 60));
    }
    const std::vector<uint8_t> pixels = ReadFrame("engine_scene_display.png");
    // Starter, whistle and brake always turn (arcs drawn); the others drag along a line by default and show only
    // their leader and caption, which the build places at points of the drawing.
    EXPECT_GT(LitAround(pixels, 0.08278f, -0.00504f - 0.009f, 4), 0.05) << "the starter's arc";
    EXPECT_GT(LitAround(pixels, 0.0641749f, 0.0366748f - 0.009f, 4), 0.05) << "the whistle's arc";
    EXPECT_LT(LitAround(pixels, 0.0641749f, 0.0366748f, 12), 0.05) << "inside the whistle's dial";
    EXPECT_GT(LitAround(pixels, 0.021289f + 0.008f, 0.019799f, 20), 0.05) << "the throttle's caption";
    EXPECT_GT(LitAround(pixels, 0.0968f + 0.008f, 0.0113f, 20), 0.05) << "the starter's caption";
}

} // namespace
