// The steam puffs on a real window (run under xvfb-run): gathered in the half-size target and laid over the scene,
// they must look as they do drawn straight into the multisampled scene: the same place, colour and density, only
// softer at the edges. Both frames are kept as <build>/smoke_display_*.png for a look. Skipped without a display.
#include "../graphics/game_display_fixture.h"

#include "scene/steam_particle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 320; // px
constexpr int kHeight = 240;
constexpr float kViewWidth = 0.2f; // world units across the window
constexpr int kPuffs = 24;

class SmokeDisplayTest : public game_display::GameDisplayTest {
protected:
    void SetUp() override {
        drawOnScreen = true; // the multisampled, sRGB-encoded target the player sees
        gatherSmoke = true;
        Open(kWidth, kHeight, L"smoke display test");
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        app.activePalette = ColorPalette::Light();
        const std::wstring smoke = std::filesystem::path(VNH_BUILD_DIR "/assets/steam_particle.png").wstring();
        ASSERT_EQ(app.engine.assetManager.LoadTexture(smoke.c_str(), "Smoke"), 0);
        app.zoom = 1.0f;
        // Overlapping puffs of varied size and opacity in the upper half of the window, none in the lower.
        for (int i = 0; i < kPuffs; ++i) {
            SteamParticle& puff = puffs[i];
            const float t = static_cast<float>(i) / kPuffs;
            puff.transform.SetPosition({-0.07f + 0.14f * t, 0.02f + 0.015f * std::sin(9.0f * t), 0.0f, 1.0f});
            puff.radius = 0.01f;
            puff.drawnRadius = 0.008f + 0.01f * std::fmod(3.7f * t, 1.0f);
            puff.mass = 1.0f;
            puff.fadeIn = 1.0f;
            puff.fade = 1.0f;
            puff.variety = 0.3f + 0.7f * std::fmod(5.3f * t, 1.0f);
            puff.stepped = true;
            list.push_back(&puff);
        }
    }

    // One frame of the puffs over a blue backdrop, read back and kept as <build>/<pngName>.
    std::vector<uint8_t> DrawPuffs(const char* pngName) {
        EXPECT_NO_FATAL_FAILURE(BeginDrawing());
        shaders.SetClearColor(0.05f, 0.15f, 0.45f, 1.0f);
        shaders.SetMainCamera(kViewWidth, kViewWidth * kHeight / kWidth, 0.0f);
        ScreenData& screen = shaders.mainScreenData;
        screen.dim = 0.0f;
        screen.exposure = 1.0f;
        screen.lightGain = 1.0f;
        app.DrawSmoke(list);
        EXPECT_NO_FATAL_FAILURE(FinishDrawing());
        return ReadFrame(pngName);
    }

    SteamParticle puffs[kPuffs];
    std::vector<SteamParticle*> list;
};

TEST_F(SmokeDisplayTest, GatheredPuffsMatchPuffsDrawnStraightIn) {
    const std::vector<uint8_t> gathered = DrawPuffs("smoke_display_gathered.png");
    koRenderTarget* smokeTarget = app.smokeTarget;
    app.smokeTarget = nullptr; // drawn straight into the scene, as without the target
    const std::vector<uint8_t> direct = DrawPuffs("smoke_display_direct.png");
    app.smokeTarget = smokeTarget;
    ASSERT_EQ(gathered.size(), direct.size());

    // Summed over each half of the window, per channel: the upper half holds the smoke, the lower half only
    // the backdrop (a smoke layer turned upside down would land there).
    double sums[2][2][3] = {}; // [gathered, direct][upper, lower][channel]
    int largest = 0;
    const std::vector<uint8_t>* frames[2] = {&gathered, &direct};
    for (int f = 0; f < 2; ++f) {
        for (int py = 0; py < kHeight; ++py) {
            for (int px = 0; px < kWidth; ++px) {
                const size_t at = 4 * (static_cast<size_t>(py) * kWidth + px);
                for (int c = 0; c < 3; ++c) {
                    sums[f][py < kHeight / 2 ? 0 : 1][c] += (*frames[f])[at + c];
                    if (f == 0) {
                        largest = std::max(largest, std::abs(gathered[at + c] - direct[at + c]));
                    }
                }
            }
        }
    }
    const double halfPixels = kWidth * kHeight / 2.0;
    // The whitish smoke over the blue backdrop raises red most: it shows clearly when drawn straight in.
    EXPECT_GT((sums[1][0][0] - sums[1][1][0]) / halfPixels, 8.0);
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        // The smoke brightens the upper half by the same amount both ways (within a quarter of a level on average
        // per pixel: the gathered layer is held in 8 bits).
        EXPECT_NEAR(sums[0][0][c] / halfPixels, sums[1][0][c] / halfPixels, 0.25);
        EXPECT_NEAR(sums[0][1][c] / halfPixels, sums[1][1][c] / halfPixels, 0.01) << "nothing in the lower half";
    }
    EXPECT_LE(largest, 12) << "softer edges, never a different colour";
}

} // namespace
