// Screen-space widgets drawn through the game's shaders on a real window (run under xvfb-run): a label button, a
// toggle switched on and a boxed label, laid out and rendered by the object passes, read back and checked where
// each should light up; the frame is also written to <build>/widget_display.png for a look. Skipped without a
// display.
#include "../graphics/game_display_fixture.h"

#include "graphics/geometry_font.h"
#include "graphics/geometry_text_renderer.h"
#include "graphics/instance_buffer.h"
#include "ui/label_button.h"
#include "ui/text_label.h"
#include "ui/toggle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 480; // px; the interface camera puts (0, 0) at the screen centre, y up
constexpr int kHeight = 320;
constexpr int kInstanceCount = 16384;

class WidgetDisplayTest : public game_display::GameDisplayTest {
protected:
    void SetUp() override {
        Open(kWidth, kHeight, L"widget display test");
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
        renderer = new GeometryTextRenderer();
        app.AddObject(renderer);
        renderer->Initialize(&app);
        renderer->Initialize(&font, &instances, shaders.GetUiStageFlags());
        app.uiTextRenderer = renderer;
        app.textRenderer = renderer;
        app.paused = false;
    }

    void TearDown() override {
        if (device != nullptr) {
            device->DestroyGPUBuffer(&gpuInstances);
        }
        GameDisplayTest::TearDown();
    }

    enum class Shade { Ink, Fill }; // bright text and lines; the dim, non-black box fill
    // Share of the pixels in a screen rectangle (px from the centre, y up) of that shade.
    double Coverage(const std::vector<uint8_t>& pixels, Bounds r, Shade shade) const {
        int hits = 0;
        int total = 0;
        for (int py = 0; py < kHeight; ++py) {
            for (int px = 0; px < kWidth; ++px) {
                const float x = px - kWidth / 2 + 0.5f;
                const float y = kHeight / 2 - py - 0.5f;
                if (x < r.x0 || x > r.x1 || y < r.y0 || y > r.y1) {
                    continue;
                }
                const uint8_t* p = &pixels[4 * (py * kWidth + px)];
                const int brightest = std::max({p[0], p[1], p[2]});
                ++total;
                hits += (shade == Shade::Ink) ? (brightest >= 150) : (brightest >= 40 && brightest < 150);
            }
        }
        return total > 0 ? double(hits) / total : 0.0;
    }

    koGPUBuffer* gpuInstances = nullptr;
    InstanceBuffer instances;
    GeometryFont font;
    GeometryTextRenderer* renderer = nullptr;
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
    ASSERT_EQ(instances.Flush(device), 0);
    ASSERT_EQ(device->EditBufferDataRange(app.vertexBuffer, geometry.GetVertices(), geometry.GetVertexCount() * 40, 0),
              0);
    ASSERT_EQ(device->EditBufferDataRange(app.indexBuffer, geometry.GetIndices(), geometry.GetIndexCount() * 2, 0), 0);
    ASSERT_EQ(display_support::EndFrameWithoutLeakChecks(engine), 0);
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

} // namespace
