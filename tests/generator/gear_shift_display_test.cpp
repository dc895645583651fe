// The gear sticks drawn through the game's shaders on a real window (run under xvfb-run): an H pattern with its
// knob placed in second gear and a splitter with its knob in position 3. The frame is kept as
// <build>/gear_shift_display.png for a look; the test checks that the plates and the knobs show where they are.
// Skipped without a display.
#include "generator/gear_shift.h"

#include "../app/object_test_support.h"
#include "../graphics/game_display_fixture.h"
#include "scene/static_object.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

constexpr int kWidth = 800; // px
constexpr int kHeight = 400;
constexpr float kViewWidth = 0.08f; // m across the frame, centred on the origin
constexpr uint8_t kClear[3] = {237, 237, 230};
constexpr float kRangeX = -0.018f; // m, where the two shifters stand
constexpr float kSplitterX = 0.022f;

class GearShiftDisplayTest : public game_display::GameDisplayTest {
protected:
    void SetUp() override {
        OpenWithGameArt(kWidth, kHeight, L"gear shift display test");
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        app.currentMode = &mode;
        app.paused = false;
    }

    GearShift* Shifter(int pattern, float x) {
        auto* shift = new GearShift();
        app.AddObject(shift);
        shift->Initialize(&app);
        shift->SetUp(pattern);
        shift->transform.SetPosition({x, 0.0f, 0.0f, 1.0f});
        return shift;
    }

    std::vector<uint8_t> DrawFrames(const char* png) {
        for (int frame = 0; frame < 5; ++frame) {
            app.ActivatePendingObjects();
            app.UpdateObjects(1.0f / 60.0f);
            EXPECT_EQ(app.engine.StartFrame(), 0);
            geometry.Reset();
            shaders.SetClearColor(kClear[0] / 255.0f, kClear[1] / 255.0f, kClear[2] / 255.0f, 1.0f);
            shaders.SetUiCamera(kWidth, kHeight);
            shaders.cameraPosition[0] = 0.0f;
            shaders.cameraPosition[1] = 0.0f;
            shaders.SetMainCamera(kViewWidth, kViewWidth * kHeight / kWidth, 0.0f);
            ScreenData& screen = shaders.mainScreenData;
            screen.dim = 0.0f;
            screen.exposure = 1.0f;
            screen.lightGain = 1.0f;
            shaders.ResetObjectState();
            app.RenderObjects();
            EXPECT_EQ(device->EditBufferDataRange(app.vertexBuffer, geometry.GetVertices(),
                                                  geometry.GetVertexCount() * GameApplication::kVertexStride, 0),
                      0);
            EXPECT_EQ(
                device->EditBufferDataRange(app.indexBuffer, geometry.GetIndices(), geometry.GetIndexCount() * 2, 0),
                0);
            EXPECT_EQ(display_support::EndFrameWithoutLeakChecks(app.engine), 0);
        }
        return ReadFrame(png);
    }

    const uint8_t* At(const std::vector<uint8_t>& pixels, double x, double y) const {
        const int column = static_cast<int>(kWidth / 2 + x / kViewWidth * kWidth);
        const int row = static_cast<int>(kHeight / 2 - y / kViewWidth * kWidth);
        return &pixels[4 * (static_cast<size_t>(row) * kWidth + column)];
    }
    int Ink(const std::vector<uint8_t>& pixels, double x, double y) const {
        const uint8_t* p = At(pixels, x, y);
        return std::abs(p[0] - kClear[0]) + std::abs(p[1] - kClear[1]) + std::abs(p[2] - kClear[2]);
    }

    // Separate stretches of ink along the row at height y across one shifter standing at centreX.
    int InkedRuns(const std::vector<uint8_t>& pixels, double centreX, double y) const {
        const double step = kViewWidth / kWidth;
        int runs = 0;
        bool inked = false;
        for (double x = centreX - GearShift::kHPatternWidth; x <= centreX + GearShift::kHPatternWidth; x += step) {
            const bool here = Ink(pixels, x, y) > 30;
            runs += here && !inked;
            inked = here;
        }
        return runs;
    }

    apptest::PausableMode mode;
};

TEST_F(GearShiftDisplayTest, GatesAndKnobsShowWhereTheSticksAre) {
    GearShift* range = Shifter(GearShift::kHPattern, kRangeX);
    GearShift* splitter = Shifter(GearShift::kSplitter, kSplitterX);
    range->PlaceStick(2, 1.0);
    splitter->PlaceStick(3, 1.0);
    for (const GearShift* shift : {range, splitter}) {
        EXPECT_NE(shift->pattern->Model, nullptr);
        EXPECT_NE(shift->ball->Model, nullptr);
        EXPECT_NE(shift->outline->Model, nullptr);
    }
    const std::vector<uint8_t> pixels = DrawFrames("gear_shift_display.png");

    const double halfH = GearShift::kPatternHeight / 2.0;
    EXPECT_GT(Ink(pixels, kRangeX + range->stick.positionX, -halfH), 30) << "range knob in second gear";
    EXPECT_GT(Ink(pixels, kSplitterX + splitter->stick.positionX, halfH), 30) << "splitter knob in position 3";
    // The picture is the slots' edge line: inside the neutral slot is open, and a row across the gates crosses
    // two walls per gate.
    EXPECT_LT(Ink(pixels, kRangeX, 0.0), 30) << "the range pattern's open neutral slot";
    EXPECT_EQ(InkedRuns(pixels, kRangeX, halfH / 2), 6) << "walls of gates 1, 3 and 5";
    EXPECT_EQ(InkedRuns(pixels, kSplitterX, -halfH / 2), 4) << "walls of positions 2 and 4";
    EXPECT_LT(Ink(pixels, 0.002, 0.0), 30) << "nothing between the two shifters";
}

} // namespace
