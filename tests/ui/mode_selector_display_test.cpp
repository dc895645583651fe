// The main menu's first frame drawn through the game's shaders on a real window (run under xvfb-run): the running
// mode's page shows its title and description at once, and the header and footer carry their texts. The frame is
// kept as <build>/main_menu_first_frame.png for a look. Skipped without a display.
#include "../app/object_test_support.h"
#include "../graphics/game_display_fixture.h"

#include "graphics/geometry_font.h"
#include "graphics/geometry_text_renderer.h"
#include "graphics/instance_buffer.h"
#include "ui/label_button.h"
#include "ui/mode_selector.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

constexpr int kWidth = 1280; // px
constexpr int kHeight = 720;

void IgnorePage(const char*) {}

class ModeSelectorDisplayTest : public game_display::GameDisplayTest {
protected:
    void SetUp() override {
        OpenWithText(kWidth, kHeight, L"main menu display test");
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        app.paused = false;
        app.activePalette = app.darkPalette; // light ink on the black frame
        app.currentMode = &mode;
    }

    void TearDown() override {
        app.currentMode = nullptr;
        GameDisplayTest::TearDown();
    }

    double Ink(const std::vector<uint8_t>& pixels, Bounds r) const { return LitShare(pixels, r.ToRect(), 120); }

    apptest::PausableMode mode;
};

TEST_F(ModeSelectorDisplayTest, FirstFrameShowsTheRunningModesPage) {
    auto* menu = new ModeSelector();
    app.AddObject(menu);
    menu->Initialize(&app);
    menu->PageOpener = IgnorePage;

    ASSERT_NO_FATAL_FAILURE(DrawObjectFrame(1.0f / 60));
    const std::vector<uint8_t> pixels = ReadFrame("main_menu_first_frame.png");

    const GameModeScreen* page = menu->Pages[0];
    ASSERT_FLOAT_EQ(page->Opacity, 1.0f);
    EXPECT_GT(Ink(pixels, page->TitleRect), 0.05) << "the page's title";
    EXPECT_GT(Ink(pixels, page->DescriptionRect), 0.005) << "the page's description";
    const LabelButton* action = page->ActionButton;
    const float ax = action->transform.position.x;
    const float ay = action->transform.position.y;
    EXPECT_GT(
        Ink(pixels, {ax - action->Width / 2, ay - action->Height / 2, ax + action->Width / 2, ay + action->Height / 2}),
        0.02)
        << "the RESUME button";
    EXPECT_GT(Ink(pixels, menu->ClockRect), 0.01) << "the clock";
    EXPECT_GT(Ink(pixels, menu->FooterRect.HorizontalSlice(0.0f, 0.25f)), 0.01) << "the headline";
}

} // namespace
