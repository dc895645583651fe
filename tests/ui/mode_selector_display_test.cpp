// The main menu's first frame drawn through the game's shaders on a real window (run under xvfb-run): the running
// mode's page shows its title and description at once, and the header and footer carry their texts; the generator
// sandbox's page shows its turning generator and the engine's page its engine, every preview drawn above the
// backdrop. The frames are kept as <build>/main_menu_first_frame.png, main_menu_generator_page.png and
// main_menu_engine_page.png for a look. Skipped without a display.
#include "../app/object_test_support.h"
#include "../graphics/game_display_fixture.h"

#include "campaign_ui/generator_visualization.h"
#include "scene/static_object.h"

#include "graphics/geometry_font.h"
#include "graphics/geometry_text_renderer.h"
#include "graphics/instance_buffer.h"
#include "ui/label_button.h"
#include "ui/menu_layout.h"
#include "ui/mode_selector.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

namespace {

constexpr int kWidth = 1280; // px
constexpr int kHeight = 720;

void IgnorePage(const char*) {}

// The generator sandbox as the running mode, so that the menu opens on its page.
class SandboxMode : public GameMode {
public:
    SandboxMode() : GameMode(2, true) {}
    void Attach(SimulationHost*) override {}
    void Detach(SimulationHost*) override {}
};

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

    // The main menu as the pause menu makes it, its web links opening nothing.
    ModeSelector* CreateMenu() {
        auto* menu = new ModeSelector();
        app.AddObject(menu);
        menu->Initialize(&app);
        menu->PageOpener = IgnorePage;
        return menu;
    }
    // Twenty frames, the previews running; the last is read back and kept as <build>/<png>.
    std::vector<uint8_t> DrawFrames(const char* png) {
        for (int frame = 0; frame < 20; ++frame) {
            DrawObjectFrame(1.0f / 60);
        }
        return ReadFrame(png);
    }

    apptest::PausableMode mode;
};

TEST_F(ModeSelectorDisplayTest, FirstFrameShowsTheRunningModesPage) {
    ModeSelector* menu = CreateMenu();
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

TEST_F(ModeSelectorDisplayTest, GeneratorPageShowsTheTurningGenerator) {
    ASSERT_NO_FATAL_FAILURE(LoadPack("assets"));
    ASSERT_NO_FATAL_FAILURE(LoadPack("assets_dlc"));
    SandboxMode sandbox;
    app.currentMode = &sandbox;
    ModeSelector* menu = CreateMenu();
    const std::vector<uint8_t> pixels = DrawFrames("main_menu_generator_page.png");
    ASSERT_FALSE(HasFatalFailure());
    app.currentMode = &mode;

    ASSERT_FLOAT_EQ(menu->Pages[2]->Opacity, 1.0f);
    GeneratorVisualization* generator = menu->GeneratorPreview;
    ASSERT_NE(generator->Housing->Model, nullptr);
    // The housing (0.0215 m round the rotor at the preview's scale) is drawn round the preview's origin, the
    // rotor's coils show through its window, and nothing of it reaches into the page's text on the right.
    const koMath::Vector centre = generator->transform.LocalToWorld({0.0f, 0.0f, 0.0f, 1.0f});
    const koMath::Vector rim = generator->transform.LocalToWorld({0.0215f, 0.0f, 0.0f, 1.0f});
    const float r = rim.x - centre.x;
    ASSERT_GT(r, 40.0f) << "px: the picture is drawn at a readable size";
    EXPECT_GT(Ink(pixels, {centre.x - r, centre.y - r, centre.x + r, centre.y + r}), 0.2) << "generator";
    // At 60 rpm the coils are fully blurred: faint, but there.
    const Bounds window = {centre.x + 0.45f * r, centre.y - 0.1f * r, centre.x + 0.7f * r, centre.y + 0.1f * r};
    EXPECT_GT(LitShare(pixels, window.ToRect(), 25), 0.3) << "coils in the window";
    EXPECT_LT(centre.x + 1.8f * r, menu->Pages[2]->DescriptionRect.x0) << "clear of the description";
}

TEST_F(ModeSelectorDisplayTest, EnginePageShowsItsSteppedEngine) {
    ASSERT_NO_FATAL_FAILURE(LoadPack("assets"));
    ModeSelector* menu = CreateMenu();
    const std::vector<uint8_t> pixels = DrawFrames("main_menu_engine_page.png");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_FLOAT_EQ(menu->Pages[0]->Opacity, 1.0f);
    // The flywheel turns round the preview's origin, left of the page's text.
    const koMath::Vector centre = menu->Pages[0]->Preview->transform.LocalToWorld({0.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_GT(Ink(pixels, {centre.x - 60.0f, centre.y - 60.0f, centre.x + 60.0f, centre.y + 60.0f}), 0.05)
        << "the mechanism";
    // In the game the menu stands on the pause menu's opaque backdrop: every preview's sprites draw above it.
    int sprites = 0;
    const std::function<void(GameObject*)> check = [&](GameObject* object) {
        if (auto* sprite = dynamic_cast<StaticObject*>(object)) {
            EXPECT_GT(sprite->parent->GetEffectiveLayer() + sprite->Layer + sprite->SpriteLayer, kMenuPanelLayer);
            ++sprites;
        }
        for (GameObject* child : object->children) {
            check(child);
        }
    };
    for (const GameModeScreen* page : menu->Pages) {
        check(page->Preview);
    }
    EXPECT_GT(sprites, 30);
}

} // namespace
