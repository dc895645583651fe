// The whole game on a display (run under xvfb-run): start-up with no saves runs the sandbox; a script object in
// the object tree plays the engine through its controls for a minute of simulated time; SDL's disk driver
// captures the sound and the screen is read back at 1 s and 60 s. Real time: labelled long.
#include <gtest/gtest.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/base_game_mode.h"
#include "app/game_application.h"
#include "app/startup_config.h"
#include "kos_key_codes.h"
#include "kos_keyboard.h"
#include "scene/steam_engine_visualization.h"
#include "temp_directory.h"
#include "ui/radial_slider.h"
#include "ui/slider.h"
#include "window_readback.h"

namespace {

// Plays the sandbox like a player: unpauses, opens the burner, the throttle and the reverser with automatic
// filling, holds SPACE (the starter) from 5 s to 7 s once steam is up, takes screenshots at 1 s and 60 s and
// closes the window at 60 s.
class PlayScript : public GameObject {
public:
    void Update(float) override {
        auto* mode = dynamic_cast<BaseGameMode*>(app->GetCurrentMode());
        if (mode == nullptr || mode->GetVisualization() == nullptr) {
            return;
        }
        if (app->IsPaused()) {
            app->SetPaused(false);
        }
        const double t = static_cast<double>(app->host->GetSimulatedTime()) * 1e-9;
        SteamEngineVisualization* scene = mode->GetVisualization();
        scene->Heat->KnobSpring.target = 1.0;
        scene->Throttle->SetValue(1.0f);
        scene->Reverser->SetValue(1.0f);
        mode->GetEngine()->inputChannel.PendingRecord().flags[kFlagAutoFill] = 1;
        starterMax = std::max(starterMax, mode->GetEngine()->inputChannel.PendingRecord().starter);
        // SPACE held, as the keyboard reports it between the window's events.
        if (t >= 5.0 && t < 7.0) {
            app->engine.GetKeyboard()->SetKeyState(koKey::kSpace, koKeyState::Down, koKeyCondition::None);
            starterHeld = true;
        } else if (starterHeld) {
            app->engine.GetKeyboard()->SetKeyState(koKey::kSpace, koKeyState::Up, koKeyCondition::None);
            starterHeld = false;
        }
        if (t >= 1.0 && early.rgba.empty()) {
            early = ReadFrontBuffer(app);
        }
        if (t >= 60.0 && late.rgba.empty()) {
            late = ReadFrontBuffer(app);
            speed = mode->GetEngine()->stateChannel.InterpolatedRecord().engineSpeed;
            const EngineInput& in = mode->GetEngine()->inputChannel.PendingRecord();
            const EngineState& st = mode->GetEngine()->stateChannel.InterpolatedRecord();
            char text[256];
            std::snprintf(text, sizeof text,
                          "inputs: heat %.2f, throttle closure %.2f, reverser %.2f, brake %.2f, drain %.2f, starter up "
                          "to %.2f; boiler %.0f Pa, water %.2g m^3 at %.1f K",
                          in.heat, in.throttle, in.reverser, in.brake, in.drain, starterMax, st.boilerPressure,
                          st.waterVolume, st.waterTemperature);
            report = text;
            app->RequestClose();
        }
    }

    bool starterHeld = false;
    double starterMax = 0.0;
    std::string report; // the engine's inputs and boiler at 60 s
    Screenshot early;
    Screenshot late;
    double speed = 0.0; // rad/s at 60 s
};

std::vector<int16_t> ReadSamples(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::vector<int16_t> samples(bytes.size() / sizeof(int16_t));
    std::copy_n(bytes.data(), samples.size() * sizeof(int16_t), reinterpret_cast<char*>(samples.data()));
    return samples;
}

TEST(SandboxPlay, AMinuteOfPlayTurnsTheCrankSoundsAndShowsTheEngine) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer build cannot run the engine in real time";
#endif
    if (!HasDisplay()) {
        GTEST_SKIP() << "no display";
    }
    TempDirectory dir;
    const std::string capture = dir.File("sound.raw");
    setenv("XDG_DATA_HOME", dir.path.c_str(), 1);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", capture.c_str(), 1);

    auto app = std::make_unique<GameApplication>();
    ASSERT_TRUE(app->Initialize(StartupOptions{}));
    ASSERT_NE(dynamic_cast<BaseGameMode*>(app->GetCurrentMode()), nullptr) << "a first start runs the sandbox";
    auto* script = new PlayScript();
    script->RunsWhilePaused = true;
    app->AddObject(script);
    script->Initialize(app.get());
    app->Run();
    const Screenshot early = script->early;
    const Screenshot late = script->late;
    const double speed = script->speed;
    const std::string report = script->report;
    app->Shutdown();
    app.reset();
    setenv("SDL_AUDIODRIVER", "dummy", 1);

    EXPECT_GT(speed, 100.0 * 0.104719755) << "the crank turns above 100 rpm; " << report;

    const std::vector<int16_t> sound = ReadSamples(capture);
    ASSERT_GT(sound.size(), 50u * 44100u) << "most of a minute of sound";
    const size_t from = sound.size() / 5; // past the start-up fade
    double energy = 0.0;
    size_t clipped = 0;
    for (size_t i = from; i < sound.size(); ++i) {
        energy += static_cast<double>(sound[i]) * sound[i];
        clipped += (sound[i] >= 32767 || sound[i] <= -32767) ? 1 : 0;
    }
    const double rms = std::sqrt(energy / static_cast<double>(sound.size() - from));
    EXPECT_GT(rms, 30.0) << "the running engine is heard";
    EXPECT_LT(clipped, (sound.size() - from) / 1000) << "and not clipped";

    for (const auto& [shot, name] :
         {std::pair{&early, "sandbox_play_1s.png"}, std::pair{&late, "sandbox_play_60s.png"}}) {
        ASSERT_FALSE(shot->rgba.empty()) << name;
        const std::string png = std::string(VNH_BUILD_DIR) + "/" + name;
        stbi_write_png(png.c_str(), shot->width, shot->height, 4, shot->rgba.data(), shot->width * 4);
        EXPECT_GT(DistinctColours(*shot), 16) << name << ": the scene is drawn, not a blank frame";
    }
    std::printf("speed %.1f rpm, rms %.0f, %zu clipped samples\n", speed / 0.104719755, rms, clipped);
}

} // namespace
