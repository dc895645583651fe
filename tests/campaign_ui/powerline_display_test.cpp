// The power-line view drawn through the game's shaders on a real window (run under xvfb-run): both towers, the
// town-side endpoint and the frequency changer, five cables hung from a made-up snapshot (one of them failing),
// one span empty with the story's hint arrows and warning icon on it. The frame is kept as
// <build>/powerline_display.png for a look; the test checks that the hung cables show where they sag and the empty
// span shows none. Skipped without a display.
#include "../app/object_test_support.h"
#include "../graphics/game_display_fixture.h"

#include "campaign/generator_dlc_channel.h"
#include "campaign_ui/powerline_visualization.h"
#include "scene/static_object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using campaign::PowerlineCable;
using campaign::PowerlineVisualization;

constexpr int kWidth = 1280; // px
constexpr int kHeight = 800;
constexpr float kViewWidth = 0.22f; // m across the frame
constexpr float kCentreY = 0.005f;
constexpr uint8_t kClear[3] = {237, 237, 230};

class PowerlineDisplayTest : public game_display::GameDisplayTest {
protected:
    void SetUp() override {
        OpenWithGameArt(kWidth, kHeight, L"power-line display test");
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        app.currentMode = &mode;
        app.paused = false;
        channel = std::make_unique<campaign::GeneratorDlcChannel>();
    }

    // The pixel under a world point.
    const uint8_t* At(const std::vector<uint8_t>& pixels, float x, float y) const {
        const int column = static_cast<int>(kWidth / 2 + x / kViewWidth * kWidth);
        const int row = static_cast<int>(kHeight / 2 - (y - kCentreY) / kViewWidth * kWidth);
        return &pixels[4 * (static_cast<size_t>(row) * kWidth + column)];
    }
    bool Drawn(const std::vector<uint8_t>& pixels, float x, float y) const {
        const uint8_t* p = At(pixels, x, y);
        return std::abs(p[0] - kClear[0]) + std::abs(p[1] - kClear[1]) + std::abs(p[2] - kClear[2]) > 30;
    }
    // Any ink within a few pixels of the point (a thin cable may fall between pixel centres).
    bool DrawnNear(const std::vector<uint8_t>& pixels, float x, float y) const {
        const float px = kViewWidth / kWidth;
        for (int dx = -2; dx <= 2; ++dx) {
            for (int dy = -2; dy <= 2; ++dy) {
                if (Drawn(pixels, x + dx * px, y + dy * px)) {
                    return true;
                }
            }
        }
        return false;
    }

    apptest::PausableMode mode;
    std::unique_ptr<campaign::GeneratorDlcChannel> channel;
};

TEST_F(PowerlineDisplayTest, HungCablesShowWhereTheySagAndTheEmptySpanShowsNone) {
    campaign::GeneratorDlcSnapshot& snapshot = channel->state.InterpolatedRecord();
    snapshot.city.ambientTemperature = 294.15;
    for (int i : {0, 1, 2, 3, 5}) {
        snapshot.cables[i] = {true, 294.15, 1.0};
    }
    snapshot.cables[5].health = 0.1;        // frayed
    snapshot.cables[2].temperature = 380.0; // hot: hangs lower
    snapshot.converter.converting = 1;

    auto* view = new PowerlineVisualization();
    app.AddObject(view);
    view->Initialize(&app);
    view->Bind(nullptr, nullptr, channel.get());
    view->SetSpanWidth(0.2f);
    view->SetFrequencyChangerRating(2);
    view->RebuildFromState();
    for (StaticObject* sprite : {view->LeftEndpointSprite, view->RightEndpointSprite, view->Tower1, view->Tower2,
                                 view->FrequencyChangerSprite, view->RatingSprite, view->LightSprite}) {
        EXPECT_NE(sprite->Model, nullptr);
    }

    const float clear[3] = {kClear[0] / 255.0f, kClear[1] / 255.0f, kClear[2] / 255.0f};
    const std::vector<uint8_t> plain = DrawWorldFrames(10, 0.0f, kCentreY, kViewWidth, clear, "powerline_plain.png");

    // Every hung cable shows at its middle node, where it hangs free of the towers and endpoints.
    for (int i : {0, 1, 2, 3, 5}) {
        const PowerlineCable* cable = view->GetSlots()[i].installed;
        ASSERT_NE(cable, nullptr) << "slot " << i;
        const koMath::Vector middle = view->transform.LocalToWorld(
            {static_cast<float>(cable->nodes[3].positionX), static_cast<float>(cable->nodes[3].positionY), 0.0f, 1.0f});
        EXPECT_TRUE(DrawnNear(plain, middle.x, middle.y)) << "cable of slot " << i;
    }
    // The lower row's middle span is empty: nothing between its endpoints.
    const koMath::Vector left = view->transform.LocalToWorld(view->EndpointPosition(view->GetEndpoints()[7]));
    const koMath::Vector right = view->transform.LocalToWorld(view->EndpointPosition(view->GetEndpoints()[8]));
    for (float f : {0.25f, 0.5f, 0.75f}) {
        const float x = left.x + f * (right.x - left.x);
        for (float dy : {0.0f, -0.003f, -0.006f}) {
            EXPECT_FALSE(Drawn(plain, x, left.y + dy)) << "no cable in the empty span at " << f << ", " << dy;
        }
    }

    // The story's hints: arrows at the empty and the failing span, a warning under the empty one.
    snapshot.storyFlagB = true;
    snapshot.storyFlagC = true;
    const std::vector<uint8_t> hinted = DrawWorldFrames(40, 0.0f, kCentreY, kViewWidth, clear, "powerline_display.png");
    EXPECT_EQ(view->GetSlots()[4].warningIcon->InteractionState, 7);
    EXPECT_TRUE(DrawnNear(hinted, (left.x + right.x) / 2.0f + 0.005f, left.y - 0.012f)) << "warning icon";
    EXPECT_TRUE(DrawnNear(hinted, left.x + 0.005f, left.y + 0.003f)) << "hint arrow at the empty span";
    EXPECT_FALSE(DrawnNear(plain, left.x + 0.005f, left.y + 0.003f)) << "no arrow without the hint flag";
}

} // namespace
