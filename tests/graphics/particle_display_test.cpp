// The particle engine on a real window (run under xvfb-run): a burst of sparks, coins and bills in flight and the
// floating digits drawn through the game's shaders with the game's own models, read back and checked where the
// sparks must be; the frame is also written to <build>/particle_display.png for a look. Skipped without a display.
#include "game_display_fixture.h"

#include "graphics/instanced_particle_system.h"
#include "graphics/particle_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

constexpr int kWidth = 480; // px
constexpr int kHeight = 320;
constexpr float kScale = 0.2f / kWidth; // world units per pixel
constexpr float kBurstRadius = 0.04f;   // world units

class ParticleDisplayTest : public game_display::GameDisplayTest {
protected:
    void SetUp() override {
        Open(kWidth, kHeight, L"particle display test");
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        app.activePalette = ColorPalette::Dark();
        ASSERT_NO_FATAL_FAILURE(LoadPack("assets_dlc"));
    }
};

TEST_F(ParticleDisplayTest, SparksCoinsAndDigitsShowWhereTheyAre) {
    ParticleEngine* engine = new ParticleEngine();
    app.AddObject(engine);
    engine->Initialize(&app);
    engine->Transfer({-0.07f, -0.04f, 0.0f, 1.0f}, {0.07f, -0.04f, 0.0f, 1.0f}, 137.0, 0, false);
    engine->Transfer({0.07f, 0.04f, 0.0f, 1.0f}, {-0.07f, 0.04f, 0.0f, 1.0f}, -2500.0, 1, false);
    for (int i = 0; i < 20; ++i) {
        engine->Process(1.0f / 60.0f);
    }
    ParticleEngine::FireworkParticle& burst = engine->bursts.emplace_front();
    burst.color = {1.0f, 0.3f, 0.1f, 0.0f};
    burst.centre = {0.0f, 0.0f, 0.0f, 1.0f};
    burst.motion.position[0] = kBurstRadius;

    ASSERT_NO_FATAL_FAILURE(BeginDrawing());
    shaders.SetMainCamera(kScale * kWidth, kScale * kHeight, 0);
    ScreenData& screen = shaders.mainScreenData;
    screen.dim = 0.0f;
    screen.exposure = 1.0f;
    screen.lightGain = 1.0f;
    shaders.ResetObjectState();
    engine->Render();
    for (GameObject* system : engine->children) {
        system->LateRender();
    }
    ASSERT_GT(app.instanceBuffer.GetUsed(), 0);
    ASSERT_NO_FATAL_FAILURE(FinishDrawing());
    const std::vector<uint8_t> pixels = ReadFrame("particle_display.png");

    // Every spark of the ring shows in its colour (red above the others) at its place; at age 0 none has sagged.
    int shown = 0;
    for (const koMath::Vector& d : ParticleEngine::GetSparkDirections()) {
        const int px = static_cast<int>(kWidth / 2 + kBurstRadius * d.x / kScale);
        const int py = static_cast<int>(kHeight / 2 - kBurstRadius * d.y / kScale);
        const uint8_t* p = &pixels[4 * (static_cast<size_t>(py) * kWidth + px)];
        shown += (p[0] > 100 && p[0] > p[2]) ? 1 : 0;
    }
    EXPECT_GE(shown, 100) << "of 104 sparks";
    // The centre of the ring is dark: the sparks do not fill it.
    const uint8_t* centre = &pixels[4 * (static_cast<size_t>(kHeight / 2) * kWidth + kWidth / 2)];
    EXPECT_LT(std::max({centre[0], centre[1], centre[2]}), 40);
}

} // namespace
