// The game's start-up path on a real window (run under xvfb-run): the generated packs, the fonts and text
// renderers over the application's own instance buffer, and the permanent scene; a notice posted at start is
// drawn, glyphs and all, by the frame loop's render step. The frame is written to <build>/startup_display.png for
// a look. Skipped without a display.
#include "../graphics/game_display_fixture.h"

#include "ui/game_notifications.h"
#include "ui/notification_request.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace {

constexpr int kWidth = 640; // px
constexpr int kHeight = 360;

class StartupDisplayTest : public game_display::GameDisplayTest {
protected:
    void SetUp() override {
        Open(kWidth, kHeight, L"start-up display test");
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        app.directories.assets = std::filesystem::path(VNH_BUILD_DIR "/assets").wstring();
        ASSERT_EQ(app.LoadAssetPacks(), 0);
        ASSERT_EQ(app.LoadFonts(), 0);
        app.CreateScene();
        app.paused = false; // the notices run while the game runs
    }

    // One frame as the frame loop drives it; the glyph instances drawn are counted before the engine runs them.
    void Frame() {
        ASSERT_EQ(app.engine.StartFrame(), 0);
        app.ActivatePendingObjects();
        app.RemoveDeletedObjects();
        app.UpdateUiScale();
        app.BeginObjectFrame();
        app.UpdateObjects(1.0f / 60.0f);
        app.ProcessObjects(1.0f / 60.0f);
        app.Render();
        glyphs = 0;
        for (int32_t layer = 0; layer < OstraEngine::kLayerCount; ++layer) {
            const DrawLayer& queued = app.engine.GetLayer(layer);
            for (int32_t i = 0; i < queued.count; ++i) {
                glyphs += queued.calls[i].instanceBuffer == app.instanceGpuBuffer ? queued.calls[i].instanceCount : 0;
            }
        }
        ASSERT_EQ(display_support::EndFrameWithoutLeakChecks(app.engine), 0);
    }

    uint32_t glyphs = 0;
};

TEST_F(StartupDisplayTest, ANoticePostedAtStartShowsItsText) {
    ASSERT_NE(app.textRenderer, nullptr);
    ASSERT_NE(app.monoTextRenderer, nullptr);
    ASSERT_NE(app.uiTextRenderer, nullptr);
    ASSERT_NE(app.notifications, nullptr);
    NotificationRequest notice;
    notice.Title = "FULL STEAM AHEAD";
    notice.Text = "The boiler is warm.";
    app.PostNotification(notice);
    ASSERT_EQ(app.notifications->Queue.size(), 1u);

    for (int frame = 0; frame < 90; ++frame) { // the card slides in
        ASSERT_NO_FATAL_FAILURE(Frame());
    }
    EXPECT_EQ(glyphs, 14u + 16u) << "every character of the title and the text but the spaces";
    const std::vector<uint8_t> pixels = ReadFrame("startup_display.png");
    int lit = 0;
    for (int py = 0; py < kHeight / 3; ++py) {
        for (int px = 0; px < kWidth; ++px) {
            const uint8_t* p = &pixels[4 * (py * kWidth + px)];
            lit += std::min({p[0], p[1], p[2]}) > 160 ? 1 : 0;
        }
    }
    EXPECT_GT(lit, 1500) << "the card's outline and letters light the top of the screen";
}

} // namespace
