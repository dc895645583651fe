// Screen-space widgets drawn through the game's shaders on a real window (run under xvfb-run): a label button, a
// toggle switched on and a boxed label, laid out and rendered by the object passes, read back and checked where
// each should light up; the frame is also written to <build>/widget_display.png for a look. The pause menu with its
// settings screen open is drawn the same way. Skipped without a display.
#include "../graphics/game_display_fixture.h"

#include "app/settings.h"
#include "graphics/geometry_font.h"
#include "graphics/geometry_text_renderer.h"
#include "ui/game_notification.h"
#include "ui/label_button.h"
#include "ui/pause_button.h"
#include "ui/pause_main_screen.h"
#include "ui/pause_menu.h"
#include "ui/radial_slider.h"
#include "ui/readout.h"
#include "ui/scrollable_list.h"
#include "ui/slider.h"
#include "ui/text_label.h"
#include "ui/toggle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 480; // px; the interface camera puts (0, 0) at the screen centre, y up
constexpr int kHeight = 320;

class WidgetDisplayTest : public game_display::GameDisplayTest {
protected:
    void SetUp() override { OpenWithFont(kWidth, kHeight); }

    // The window and target, the font pack and one text renderer serving both stages.
    void OpenWithFont(int newWidth, int newHeight) {
        OpenWithText(newWidth, newHeight, L"widget display test");
        app.paused = false;
    }

    enum class Shade { Ink, Fill }; // bright text and lines; the dim, non-black box fill
    // Share of the pixels in a screen rectangle (px from the centre, y up) of that shade.
    double Coverage(const std::vector<uint8_t>& pixels, Bounds r, Shade shade) const {
        const double ink = LitShare(pixels, r.ToRect(), 150);
        return shade == Shade::Ink ? ink : LitShare(pixels, r.ToRect(), 40) - ink;
    }
};

TEST_F(WidgetDisplayTest, ButtonToggleAndLabelShowTheirParts) {
    auto* screen = new GameObject();
    app.AddObject(screen);
    screen->Initialize(&app);
    screen->ScreenSpace = true;
    auto* button = screen->AddChild<LabelButton>();
    button->FitToRect({-200, 60, -20, 120}, 0, 0, 1);
    button->FrameThickness = 2;
    button->Caption = "START";
    auto* toggle = screen->AddChild<Toggle>();
    toggle->FitToRect({20, 60, 220, 120}, 0, 0, 1);
    toggle->FrameThickness = 2;
    toggle->SetLabel("V-SYNC");
    toggle->On = true;
    toggle->SnapAnimation();
    auto* label = screen->AddChild<Label>();
    label->FitToRect({-200, -100, 200, -40}, 0, 0);
    label->FrameThickness = 2;
    label->Centered = true;
    label->Text = "PRESSURE 120 PSI";

    ASSERT_NO_FATAL_FAILURE(DrawObjectFrame());
    const std::vector<uint8_t> pixels = ReadFrame("widget_display.png");

    constexpr Shade ink = Shade::Ink;
    constexpr Shade fill = Shade::Fill;
    EXPECT_GT(Coverage(pixels, {-196, 64, -180, 116}, fill), 0.9) << "the button's fill beside its caption";
    EXPECT_GT(Coverage(pixels, {-160, 80, -60, 100}, ink), 0.1) << "the caption's glyphs";
    EXPECT_GT(Coverage(pixels, {-201, 60, -199, 120}, ink), 0.3) << "the button's outline";
    // The toggle's square spans x 20..80; its indicator box is inset by 15 px and the mark by 5 more.
    EXPECT_GT(Coverage(pixels, {42, 82, 58, 98}, ink), 0.9) << "the mark of a switched-on toggle";
    EXPECT_GT(Coverage(pixels, {90, 80, 200, 100}, ink), 0.1) << "the toggle's caption";
    EXPECT_GT(Coverage(pixels, {-100, -80, 100, -60}, ink), 0.1) << "the label's centred text";
    EXPECT_LT(Coverage(pixels, {-230, -150, 230, -110}, ink), 0.01) << "nothing below the label";
}

TEST_F(WidgetDisplayTest, DialSliderAndReadoutShowTheirParts) {
    constexpr float kScale = 4000.0f;    // px per scene unit
    app.activePalette = app.darkPalette; // light ink on the black frame
    auto* screen = new GameObject();
    app.AddObject(screen);
    screen->Initialize(&app);
    screen->ScreenSpace = true;
    screen->transform.scale = {kScale, kScale, kScale, 1.0f};
    screen->transform.dirty = true;

    auto* dial = screen->AddChild<RadialSlider>();
    dial->transform.SetPosition({-0.035f, 0.01f, 0.0f, 1.0f});
    dial->Radius = 0.012f;
    dial->Min = 0.0f;
    dial->Max = 1.0f;
    dial->DisplayScale = 0.01f;
    dial->LabelText = "THROTTLE";
    dial->ValueTextOffset = {0.012f, 0.02f, 0.0f, 0.0f};
    dial->SetEnabled(true, true);
    dial->SetValue(0.5f);
    dial->KnobSpring.position = 0.5;

    auto* pixels = new GameObject(); // the straight slider is laid out in pixels, as on the settings screen
    app.AddObject(pixels);
    pixels->Initialize(&app);
    pixels->ScreenSpace = true;
    auto* slider = pixels->AddChild<Slider>();
    slider->transform.SetPosition({-40.0f, -112.0f, 0.0f, 1.0f});
    slider->TrackDirection = {1.0f, 0.0f, 0.0f, 0.0f};
    slider->Length = 160.0f;
    slider->LineThickness = 1.0f;
    slider->Min = 0.0f;
    slider->Max = 1.0f;
    slider->DisplayScale = 0.01f;
    slider->Precision = 0;
    slider->ShowValueLabel = false;
    slider->SetEnabled(true, true);
    slider->KnobSpring.target = slider->KnobSpring.position = 0.75;

    auto* readout = screen->AddChild<Readout>();
    readout->transform.SetPosition({0.03f, 0.01f, 0.0f, 1.0f});
    readout->Offset = {0.008f, 0.012f, 0.0f, 0.0f};
    readout->DotRadius = 0.002f;
    readout->Title = "BOILER";
    readout->Value = "12 PSI";
    readout->SetPinned(true);
    readout->HoverVisibility.value = readout->HoverVisibility.target = 1.0f;
    readout->ForceShown = true;

    for (int frame = 0; frame < 2; ++frame) { // the read-out shows its value from the second frame on
        ASSERT_NO_FATAL_FAILURE(DrawObjectFrame());
    }
    const std::vector<uint8_t> frame = ReadFrame("slider_display.png");
    // Idle widgets are drawn dim: count every lit pixel.
    const auto lit = [&](Bounds r) { return Coverage(frame, r, Shade::Ink) + Coverage(frame, r, Shade::Fill); };
    // The dial's centre sits at (-140, 40) px with a radius of 48 px; at half way its gap points down-left.
    EXPECT_GT(lit({-142, 86, -138, 90}), 0.3) << "the arc above the dial's centre";
    EXPECT_LT(lit({-160, 10, -120, 30}), 0.05) << "inside the dial";
    EXPECT_GT(lit({-80, 110, 40, 125}), 0.05) << "the dial's value text";
    // The slider's track runs from (-40, -112) to (120, -112); ticks above it (every 20 px, from 10 px up), the
    // pointer below at 75 % (x 80).
    EXPECT_GT(lit({0, -113, 80, -111}), 0.3) << "the track";
    EXPECT_GT(lit({77, -134, 83, -128}), 0.5) << "the pointer at three quarters";
    EXPECT_GT(lit({99, -100, 101, -94}), 0.3) << "a tick";
    EXPECT_LT(lit({88, -100, 92, -94}), 0.05) << "between ticks";
    EXPECT_GT(lit({150, 70, 230, 95}), 0.05) << "the read-out's title";
}

// A notification card's second line is wrapped inside the card: a long cause runs onto a further line instead of
// past the card's right edge.
TEST_F(WidgetDisplayTest, NotificationTextStaysInsideItsCard) {
    auto* screen = new GameObject();
    app.AddObject(screen);
    screen->Initialize(&app);
    screen->ScreenSpace = true;
    auto* card = screen->AddChild<GameNotification>();
    card->Width = 300.0f; // px, centred on the screen: x from -150 to 150, y from -50 to 50
    card->Height = 100.0f;
    card->Title = "SAVE FILE";
    card->Text = "The save could not be written to the chosen folder: the disk is full, so nothing was saved there.";
    ASSERT_NO_FATAL_FAILURE(DrawObjectFrame());
    const std::vector<uint8_t> frame = ReadFrame("notification_display.png");
    EXPECT_GT(Coverage(frame, {-70, -25, 140, -10}, Shade::Ink), 0.02) << "the text's first line";
    EXPECT_GT(Coverage(frame, {-70, -40, 140, -26}, Shade::Ink), 0.02) << "the text's second line";
    EXPECT_LT(Coverage(frame, {152, -50, 240, 50}, Shade::Ink), 0.001) << "right of the card";
}

// Icons in front of their buttons: the pause button's symbol over its filled box, and a list's arrows over a
// panel drawn on a lower layer than the list's own.
TEST_F(WidgetDisplayTest, PauseButtonAndListArrowsShowTheirIcons) {
    constexpr float kScale = 4000.0f; // px per scene unit of the list
    ASSERT_NO_FATAL_FAILURE(LoadGameArt());
    app.uiScale = 1.0f / kScale;
    auto* screen = new GameObject();
    app.AddObject(screen);
    screen->Initialize(&app);
    screen->ScreenSpace = true;
    auto* pause = screen->AddChild<PauseButton>();
    pause->Button->FitToRect({-200, -40, -120, 40}, 0, 0, 1);
    pause->Button->FrameThickness = 2;

    auto* scaled = new GameObject();
    app.AddObject(scaled);
    scaled->Initialize(&app);
    scaled->ScreenSpace = true;
    scaled->transform.scale = {kScale, kScale, kScale, 1.0f};
    scaled->transform.dirty = true;
    auto* panel = screen->AddChild<LabelButton>();
    panel->FitToRect({-10, -110, 170, 110}, 0, 0, 1);
    panel->DrawFrame = false;
    panel->DrawingLayer = ScrollableList::kLayer - 10;
    auto* list = scaled->AddChild<ScrollableList>();
    list->transform.SetPosition({0.02f, 0.0f, 0.0f, 1.0f}); // x 0..160 px, y -100..100 px
    list->SetSize(0.04f, 0.05f);
    list->BeginEntries();
    for (int32_t id = 0; id < 20; ++id) { // more than the rows, so the arrows have something to scroll
        list->AddOrUpdateEntry("ENTRY", false, false, id, 0, "");
    }
    list->CommitEntries(true);

    for (int frame = 0; frame < 10; ++frame) { // the pause symbol morphs in over three frames
        ASSERT_NO_FATAL_FAILURE(DrawObjectFrame());
    }
    const std::vector<uint8_t> pixels = ReadFrame("icon_display.png");
    ASSERT_EQ(pause->IconFrame, PauseButton::kPauseFrame);
    // The icon is about 0.385 x 80 px high, centred in the box; the box's fill alone stays below the ink level.
    EXPECT_GT(Coverage(pixels, {-175, -15, -145, 15}, Shade::Ink), 0.1) << "the pause symbol inside its box";
    // The scroll column is the list's right 16 px; the arrows are small chevrons in its top and bottom 16 px.
    EXPECT_GT(Coverage(pixels, {146, 86, 158, 98}, Shade::Ink), 0.02) << "the up arrow";
    EXPECT_GT(Coverage(pixels, {146, -98, 158, -86}, Shade::Ink), 0.02) << "the down arrow";
}

// The pause menu as the game shows it over a paused scene: the PAUSED page moved left beside the open settings
// screen, in a window where both fit at almost full size (scale 0.992); the frame is kept as
// <build>/pause_menu_display.png.
class PauseMenuDisplayTest : public WidgetDisplayTest {
protected:
    void SetUp() override { OpenWithFont(1280, 800); }
};

TEST_F(PauseMenuDisplayTest, PausedPageAndSettingsScreenShow) {
    app.activePalette = app.darkPalette;
    app.settings = std::make_unique<Settings>();
    app.paused = true;
    auto* menu = new PauseMenu();
    app.AddObject(menu);
    menu->Initialize(&app);
    menu->VisibleTarget = true;
    menu->MainMenuShown = false;
    menu->MainScreen->SettingsButton->HitButton->ClickLatched = true;
    // Two seconds of the object passes let the main menu fade out and the page slide; then one drawn frame.
    for (int frame = 0; frame < 120; ++frame) {
        app.ActivatePendingObjects();
        app.UpdateObjects(1.0f / 60);
        app.ProcessObjects(1.0f / 60);
    }
    ASSERT_NO_FATAL_FAILURE(DrawObjectFrame());
    const std::vector<uint8_t> frame = ReadFrame("pause_menu_display.png");
    ASSERT_EQ(menu->OpenSideScreen, PauseMenu::kSettings);

    // The page (396 px square) is centred at x -405.5, the settings screen (792 x 396) at x 208.5.
    const auto lit = [&](Bounds r) { return Coverage(frame, r, Shade::Ink) + Coverage(frame, r, Shade::Fill); };
    EXPECT_GT(lit({-500, 120, -310, 180}), 0.05) << "the PAUSED title";
    EXPECT_GT(lit({-604, -150, -602, 150}), 0.4) << "the page's left frame edge, one of the two columns";
    EXPECT_GT(lit({-560, 60, -250, 100}), 0.05) << "RESUME";
    EXPECT_GT(lit({-180, 150, 0, 190}), 0.05) << "the SETTINGS title";
    EXPECT_GT(lit({-170, 80, 0, 140}), 0.05) << "the first toggle";
    EXPECT_GT(lit({220, 50, 590, 160}), 0.02) << "the first slider";
    EXPECT_LT(lit({-200, -395, 600, -250}), 0.01) << "nothing below the panels";
}

} // namespace
