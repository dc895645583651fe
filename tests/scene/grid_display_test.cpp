// The background grid drawn through the game's main stage on a real window (run under xvfb-run): the bright
// frame along the view's edge inside the margin and the faint grid lines, the coarse ones brightest. The frame is
// kept as <build>/background_grid.png for a look. Skipped without a display.
#include "../graphics/game_display_fixture.h"

#include "scene/grid_object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kWidth = 480; // px
constexpr int kHeight = 320;
constexpr float kPixel = 0.0005f; // world units per pixel

class GridDisplayTest : public game_display::GameDisplayTest {
protected:
    // Brightest channel of the pixel at (x, y) px from the screen centre, y up.
    int Brightness(const std::vector<uint8_t>& pixels, int x, int y) const {
        const int px = kWidth / 2 + x;
        const int py = kHeight / 2 - 1 - y;
        const uint8_t* p = &pixels[4 * (py * kWidth + px)];
        return std::max({p[0], p[1], p[2]});
    }
};

TEST_F(GridDisplayTest, FrameAndLinesShow) {
    Open(kWidth, kHeight, L"grid display test");
    if (IsSkipped() || HasFatalFailure()) {
        return;
    }
    app.activePalette = app.darkPalette;
    app.cameraScale = kPixel;
    app.uiScale = kPixel;
    app.paused = false;
    auto* grid = new GridObject();
    app.AddObject(grid);
    grid->Initialize(&app);

    OstraEngine& engine = app.engine;
    ASSERT_EQ(engine.StartFrame(), 0);
    geometry.Reset();
    shaders.SetClearColor(0, 0, 0, 1);
    shaders.SetMainCamera(kWidth * kPixel, kHeight * kPixel, 0.0f);
    app.ActivatePendingObjects();
    app.UpdateObjects(1.0f / 60);
    app.RenderObjects();
    ASSERT_NO_FATAL_FAILURE(FinishDrawing());
    const std::vector<uint8_t> pixels = ReadFrame("background_grid.png");

    // Margin 8 px: the view spans 463 x 303 px, its frame one pixel wide along the edge.
    const koMath::Vector view = grid->GetViewRect();
    const int right = static_cast<int>(std::floor(view.z / kPixel)) - 1;
    EXPECT_GT(std::max(Brightness(pixels, right, 0), Brightness(pixels, right + 1, 0)), 100) << "the frame";
    EXPECT_EQ(Brightness(pixels, right + 4, 40), 0) << "nothing outside the frame";
    const int coarse = std::max(Brightness(pixels, 0, 37), Brightness(pixels, -1, 37));
    const int fine = std::max(Brightness(pixels, 10, 37), Brightness(pixels, 9, 37));
    const int between = Brightness(pixels, 5, 37);
    EXPECT_GT(coarse, fine) << "coarse lines are the brightest";
    EXPECT_GT(fine, between) << "fine lines every 10 px";
}

} // namespace
