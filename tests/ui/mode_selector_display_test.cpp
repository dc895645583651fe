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
constexpr int kInstanceCount = 16384;

void IgnorePage(const char*) {}

class ModeSelectorDisplayTest : public game_display::GameDisplayTest {
protected:
    void SetUp() override {
        Open(kWidth, kHeight, L"main menu display test");
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        ASSERT_EQ(device->CreateVertexBuffer(&gpuInstances, kInstanceCount * 16, nullptr, false), 0);
        ASSERT_EQ(instances.Initialize(gpuInstances, kInstanceCount), 0);
        obasic::AssetManager& assets = app.engine.assetManager;
        assets.engine = &app.engine;
        const std::wstring pack = std::filesystem::path(VNH_BUILD_DIR "/assets/font_rubik_extra_bold").wstring();
        ASSERT_EQ(assets.LoadSceneFile(pack.c_str(), true, false), 0);
        ASSERT_GT(font.Load(assets, "rubik_extra_bold", 1.0f, kRubikExtraBoldTables), 100);
        auto* renderer = new GeometryTextRenderer();
        app.AddObject(renderer);
        renderer->Initialize(&app);
        renderer->Initialize(&font, &instances, shaders.GetUiStageFlags());
        app.uiTextRenderer = renderer;
        app.textRenderer = renderer;
        app.paused = false;
        app.activePalette = app.darkPalette; // light ink on the black frame
        app.currentMode = &mode;
    }

    void TearDown() override {
        app.currentMode = nullptr;
        if (device != nullptr) {
            device->DestroyGPUBuffer(&gpuInstances);
        }
        GameDisplayTest::TearDown();
    }

    double Ink(const std::vector<uint8_t>& pixels, Bounds r) const { return LitShare(pixels, r.ToRect(), 120); }

    apptest::PausableMode mode;
    koGPUBuffer* gpuInstances = nullptr;
    InstanceBuffer instances;
    GeometryFont font;
};

TEST_F(ModeSelectorDisplayTest, FirstFrameShowsTheRunningModesPage) {
    auto* menu = new ModeSelector();
    app.AddObject(menu);
    menu->Initialize(&app);
    menu->PageOpener = IgnorePage;

    OstraEngine& engine = app.engine;
    ASSERT_EQ(engine.StartFrame(), 0);
    geometry.Reset();
    shaders.SetClearColor(0, 0, 0, 1);
    shaders.SetUiCamera(kWidth, kHeight);
    app.ActivatePendingObjects();
    app.BeginObjectFrame();
    app.UpdateObjects(1.0f / 60);
    app.ProcessObjects(1.0f / 60);
    app.RenderObjects();
    ASSERT_NO_FATAL_FAILURE(FinishFrame(&instances));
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
