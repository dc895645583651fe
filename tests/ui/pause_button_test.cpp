// The pause button and the tutorial arrow on the headless harness: the icon's morph at any frame rate, toggling
// by click and by J, the snap to the mode's state; the arrow's fade and bob.
#include "ui_harness.h"

#include "ui/button.h"
#include "ui/label_button.h"
#include "ui/model_icon.h"
#include "ui/pause_button.h"
#include "ui/tutorial_arrow.h"

#include <numbers>
#include <vector>

namespace {

using uitest::UiHarness;

// A mode whose pause the button can toggle.
class TogglableMode : public uitest::PausableMode {
public:
    void SetPaused(bool paused) override { modePaused = paused; }
};

class PauseButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        h.app.currentMode = &mode;
        button = h.Create<PauseButton>();
        button->Button->FitToRect({-0.002f, -0.002f, 0.002f, 0.002f}, 0.0f, 0.0f, 1.0f);
        h.Step(2);
    }
    // Icon frames seen after each of `frames` frames of length dt.
    std::vector<int> Frames(int frames, float dt = UiHarness::kFrame) {
        std::vector<int> seen;
        for (int i = 0; i < frames; ++i) {
            h.Step(1, dt);
            seen.push_back(button->IconFrame);
        }
        return seen;
    }

    UiHarness h;
    TogglableMode mode;
    PauseButton* button = nullptr;
};

TEST_F(PauseButtonTest, IconMorphsOneStepPerFrameAndReversesWhereItStands) {
    EXPECT_EQ(button->IconFrame, PauseButton::kPauseFrame);
    mode.modePaused = true;
    EXPECT_EQ(Frames(2), (std::vector<int>{2, 1}));
    mode.modePaused = false;
    EXPECT_EQ(Frames(3), (std::vector<int>{2, 3, 3}));

    // A long frame takes one step; its surplus gives one step in each following frame.
    mode.modePaused = true;
    EXPECT_EQ(Frames(1, 0.1f), (std::vector<int>{2}));
    EXPECT_EQ(Frames(3, 0.001f), (std::vector<int>{1, 0, 0}));
    for (int i = 0; i < 600; ++i) {
        h.Step(1, 0.1f); // 10 frames per second for a minute
    }
    EXPECT_LE(button->FrameTimer, 3.0f * PauseButton::kFrameStep) << "the surplus stays bounded";
    mode.modePaused = false;
    EXPECT_EQ(Frames(4, 0.001f), (std::vector<int>{1, 2, 3, 3}));
}

TEST_F(PauseButtonTest, ClickAndJToggleTheModeButNotAClickWhileDisabled) {
    h.MoveMouse(0, 0);
    h.Click();
    EXPECT_TRUE(mode.modePaused);
    h.Click();
    EXPECT_FALSE(mode.modePaused);

    button->Button->Disabled = true;
    h.Click();
    EXPECT_FALSE(mode.modePaused) << "a disabled button's click does nothing";
    h.HoldKey(PauseButton::kToggleKey);
    h.Step();
    EXPECT_TRUE(mode.modePaused) << "J works even while the button is disabled";
    h.Step(5);
    EXPECT_TRUE(mode.modePaused) << "a held key toggles once";
    h.ReleaseKey(PauseButton::kToggleKey);
    h.Step();
}

TEST_F(PauseButtonTest, SyncSnapsFrameAndHighlight) {
    mode.modePaused = true;
    button->SyncToPauseState();
    EXPECT_EQ(button->IconFrame, PauseButton::kPlayFrame);
    EXPECT_EQ(button->Button->HighlightAmount.value, 1.0f);
    h.Step();
    EXPECT_EQ(button->IconFrame, PauseButton::kPlayFrame);
}

TEST(TutorialArrowTest, FadesBySquareAndBobsOncePerPiSeconds) {
    UiHarness h;
    TutorialArrow* arrow = h.Create<TutorialArrow>();
    h.Step();
    EXPECT_EQ(arrow->ArrowSprite->Opacity, 1.0f) << "visible at once";
    EXPECT_FLOAT_EQ(arrow->ArrowSprite->transform.position.y, 0.005f) << "phase 0 is the top of the bob";

    arrow->Fade.target = false;
    h.Step(9, 0.025f); // 0.225 s: half the fade
    EXPECT_NEAR(arrow->Fade.value, 0.5f, 1e-5f);
    h.Step(1, 0.0f);
    EXPECT_NEAR(arrow->ArrowSprite->Opacity, 0.25f, 1e-5f);
    h.Step(9, 0.025f);
    h.Step(1, 0.0f);
    EXPECT_EQ(arrow->ArrowSprite->Opacity, 0.0f);

    arrow->BaseOffset = 0.01f;
    arrow->BobPhase = 0.0f;
    h.Step(1, 0.0f);
    const float top = arrow->ArrowSprite->transform.position.y;
    EXPECT_FLOAT_EQ(top, 0.015f);
    h.Step(50, std::numbers::pi_v<float> / 100.0f);
    h.Step(1, 0.0f);
    EXPECT_NEAR(arrow->ArrowSprite->transform.position.y, 0.01f, 1e-6f) << "half a bob: the lowest point";
    h.Step(50, std::numbers::pi_v<float> / 100.0f);
    h.Step(1, 0.0f);
    EXPECT_NEAR(arrow->ArrowSprite->transform.position.y, top, 1e-6f);
}

} // namespace
