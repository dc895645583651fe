// The logo button of the background grid on the interface harness: thirteen presses ask for demon mode (only in a
// mode that allows it), the exit code typed on the keyboard asks to leave it, the logo swells and shakes, and the
// grid keeps the logo in the view's lower-right corner.
#include "../ui/ui_harness.h"

#include "scene/grid_object.h"
#include "scene/static_object.h"
#include "simulation/demon_mode_messages.h"
#include "simulation/simulation_host.h"
#include "ui/button.h"
#include "ui/widget_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string_view>

namespace {

// Drives the logo button without a simulation running: presses and keys go in through the harness,
// and the requests they cause are read back from the host's channel.
class GridObjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The logo posts its requests to this host's channel, so it has to exist before any frame
        // runs.
        h.app.host = std::make_unique<SimulationHost>();
        grid = h.Create<GridObject>();
        logo = grid->demonModeButton;
        h.Step();
    }
    void TearDown() override {
        // Popped messages belong to the caller, so what a test left in the queue is freed here
        // while the host still exists.
        TakeMessages();
        h.app.host.reset();
    }

    // Counts and frees the requests posted so far.
    struct Posted {
        int enter = 0;
        int exit = 0;
    };
    // Draining the queue means each call reports only what was posted since the previous one.
    // Messages of other types are freed too, but not counted.
    Posted TakeMessages() {
        Posted posted;
        MessageQueue& queue = h.app.host->GetChannel().PendingInput().messages;
        while (Message* message = queue.Pop()) {
            posted.enter += dynamic_cast<EnterDemonModeMessage*>(message) != nullptr ? 1 : 0;
            posted.exit += dynamic_cast<ExitDemonModeMessage*>(message) != nullptr ? 1 : 0;
            delete message;
        }
        return posted;
    }

    // Sets the pressed flag directly instead of going through the mouse, with one frame per press
    // so that the logo counts each separately.
    void PressLogo(int times) {
        for (int i = 0; i < times; ++i) {
            logo->hitButton->Pressed = true;
            h.Step();
        }
    }

    // Each key gets one frame down and one frame up, so that every letter arrives as a fresh key
    // press.
    void Type(std::string_view letters) {
        for (char letter : letters) {
            const int32_t key = KeyCodeForCharacter(letter);
            h.HoldKey(key);
            h.Step();
            h.ReleaseKey(key);
            h.Step();
        }
    }

    uitest::UiHarness h;
    GridObject* grid = nullptr;
    DemonModeButton* logo = nullptr;
};

TEST_F(GridObjectTest, ThirteenthPressAsksForDemonModeAndRestartsTheCount) {
    logo->UpdateEnabled();
    PressLogo(12);
    EXPECT_EQ(TakeMessages().enter, 0);
    PressLogo(1);
    EXPECT_EQ(TakeMessages().enter, 1);
    EXPECT_EQ(logo->pressCount, 0);
    PressLogo(12);
    EXPECT_EQ(TakeMessages().enter, 0);
    PressLogo(1);
    EXPECT_EQ(TakeMessages().enter, 1) << "the twenty-sixth press";
}

TEST_F(GridObjectTest, PressesInAModeWithoutDemonModeWaitForOneThatAllowsIt) {
    h.mode.demonModeAllowed = false;
    logo->UpdateEnabled();
    // Presses are counted even while demon mode is not allowed; only the request waits.
    PressLogo(13);
    EXPECT_EQ(TakeMessages().enter, 0);
    h.mode.demonModeAllowed = true;
    logo->UpdateEnabled();
    h.Step();
    EXPECT_EQ(TakeMessages().enter, 1) << "posted on the first frame, without a further press";

    h.app.currentMode = nullptr;
    logo->UpdateEnabled();
    EXPECT_FALSE(logo->enabled) << "no mode, no demon mode";
    h.app.currentMode = &h.mode;
}

TEST_F(GridObjectTest, ExitCodeMatchesOnlyWhenTypedInOrderUpToItsLastLetter) {
    Type("GHOUL");
    EXPECT_EQ(TakeMessages().exit, 1);
    Type("GHxOzzUL");
    EXPECT_EQ(TakeMessages().exit, 1) << "keys of other letters in between do not count";
    Type("L");
    EXPECT_EQ(TakeMessages().exit, 0) << "the closing letter alone compares a ring of zeros";
    EXPECT_EQ(logo->keyRing, (std::array<uint8_t, DemonModeButton::kCodeLength>{})) << "and clears it";
    // L sets off the comparison, which fails on G, H, O, G and clears the ring. The second G
    // therefore cannot serve as the start of the HOUL typed next.
    Type("GHOGL");
    EXPECT_EQ(TakeMessages().exit, 0);
    Type("HOUL");
    EXPECT_EQ(TakeMessages().exit, 0) << "a failed attempt leaves nothing to complete";
}

TEST_F(GridObjectTest, LogoSwellsWhenHeldOnlyWhereDemonModeIsAllowed) {
    logo->UpdateEnabled();
    logo->hitButton->Held = true; // held through the whole test
    // Starting the smoothed amount at its end value spares the test the swell-in. The expected
    // scale uses the amount as it stands after the frames, so its exact value does not matter.
    logo->hitButton->HeldAmount.value = 1.0f;
    h.Step(10);
    const float b = logo->hitButton->HeldAmount.value;
    EXPECT_GT(b, 0.9f);
    EXPECT_NEAR(logo->logo->transform.scale.x, 1.0f + 0.05f * b, 1e-6f) << "swells toward 1.05 while held";
    EXPECT_EQ(logo->logo->transform.position.x, 0.0f) << "no shake outside demon mode";

    h.mode.demonModeAllowed = false;
    logo->UpdateEnabled();
    PressLogo(1);
    h.Step();
    // The button is still held here, so a scale of 1 comes from the mode's refusal alone.
    EXPECT_FLOAT_EQ(logo->logo->transform.scale.x, 1.0f);
    EXPECT_GT(logo->logo->transform.position.x, 0.0f) << "the first press kicks the logo one way";
    PressLogo(1);
    // The velocity is checked because the position may still be positive from the first kick.
    EXPECT_LT(logo->wobble.velocity, 0.0) << "the next press kicks it back";
}

TEST_F(GridObjectTest, LogoSitsInTheViewsLowerRightCorner) {
    // 1280 x 800 px at 0.0001 units per pixel, margin 20 px: the view spans 1239 x 759 px around (0, 0).
    const koMath::Vector view = grid->GetViewRect();
    EXPECT_NEAR(view.z - view.x, 0.1239f, 1.5e-4f);
    EXPECT_NEAR(view.w - view.y, 0.0759f, 1.5e-4f);
    // 25 px at 0.0001 plus 0.005 makes 0.0075 world units, taken off the right edge and added to
    // the bottom one.
    const float inset = 25.0f * uitest::UiHarness::kWorldPerPixel + 0.005f;
    EXPECT_NEAR(logo->transform.position.x, view.z - inset, 1e-6f);
    EXPECT_NEAR(logo->transform.position.y, view.y + inset, 1e-6f);
}

} // namespace
