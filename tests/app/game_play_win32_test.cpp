// The Windows game played as a player plays it, with window messages only: it starts on its own renderer in a fresh
// folder, draws the main menu, leaves it for the engine sandbox, turns the burner up with the mouse and turns the
// crank over with the starter key while the model steps and the sound goes to the output device, and is closed
// with the window's close button; started again in the same folder, it finds the engine as it was left. Each frame
// is read back through the graphics device and checked for a drawn scene. Every step waits for the state it needs,
// under a deadline in wall-clock time, so the test passes at any frame rate.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <string>

#include "app/base_game_mode.h"
#include "app/game_application.h"
#include "app/startup_config.h"
#include "device_readback.h"
#include "scene/steam_engine_visualization.h"
#include "step_player.h"
#include "ui/pause_menu.h"
#include "ui/slider.h"
#include "win32_player_input.h" // after the game's headers: <windows.h> defines words they use as names

namespace {

constexpr double kRpm = 0.104719755; // rad/s per rpm
constexpr auto kSessionLimit = std::chrono::minutes(4);

// A player working through a list of steps, one call per frame. The player gives up, and closes the game, when the
// session runs past its deadline.
class Player : public StepPlayer<player::Win32Hands> {
public:
    void Update(float) override {
        mode = dynamic_cast<BaseGameMode*>(app->GetCurrentMode());
        if (finished || mode == nullptr || mode->GetVisualization() == nullptr) {
            return;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            failure = "gave up at " + StepName();
            finished = true;
            app->RequestClose();
            return;
        }
        finished = PlayStep();
    }

    const EngineState& State() const { return mode->GetEngine()->stateChannel.InterpolatedRecord(); }
    const EngineInput& Input() const { return mode->GetEngine()->inputChannel.PendingRecord(); }
    SteamEngineVisualization* Scene() const { return mode->GetVisualization(); }
    bool MenuShown() const { return app->pauseMenu != nullptr && app->pauseMenu->Visibility.value > 0.999f; }
    bool MenuGone() const { return app->pauseMenu != nullptr && app->pauseMenu->Visibility.value < 0.001f; }

    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::now() + kSessionLimit;
    BaseGameMode* mode = nullptr;
};

// The engine as the player left it, and as the next start must find it.
struct EngineSnapshot {
    double heat = 0.0;             // burner setting, 0..1
    double waterTemperature = 0.0; // K
    double boilerPressure = 0.0;   // Pa
    double crankAngle = 0.0;       // rad
};

// A folder of this process for the game's files (on Windows the game keeps them in its working directory), made
// the working directory for as long as the object lives.
class GameFolder {
public:
    GameFolder()
        : previous(std::filesystem::current_path()),
          path(std::filesystem::temp_directory_path() / ("vnh_winplay_" + std::to_string(GetCurrentProcessId()))) {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
        std::filesystem::current_path(path);
    }
    ~GameFolder() {
        std::error_code ignored;
        std::filesystem::current_path(previous, ignored);
        std::filesystem::remove_all(path, ignored);
    }

    const std::filesystem::path previous; // where the test started: the build's folder, for the screenshots
    const std::filesystem::path path;
};

// The frame as a binary PPM beside the test, for a person to look at.
void WriteScreenshot(const Screenshot& shot, const std::filesystem::path& file) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << "P6 " << shot.width << ' ' << shot.height << " 255\n";
    for (size_t i = 0; i + 3 < shot.rgba.size(); i += 4) {
        out.write(reinterpret_cast<const char*>(&shot.rgba[i]), 3);
    }
}

// Mean of the brightest channel over the frame, 0..255: near 0 for a black frame.
double MeanBrightness(const Screenshot& shot) {
    double sum = 0.0;
    for (size_t i = 0; i + 3 < shot.rgba.size(); i += 4) {
        sum += std::max({shot.rgba[i], shot.rgba[i + 1], shot.rgba[i + 2]});
    }
    return shot.rgba.empty() ? 0.0 : sum / static_cast<double>(shot.rgba.size() / 4);
}

// A frame with a scene on it: read back, neither black nor one flat colour.
void ExpectDrawn(const Screenshot& shot, const char* what) {
    ASSERT_FALSE(shot.rgba.empty()) << what << ": the frame could not be read back";
    EXPECT_GT(MeanBrightness(shot), 20.0) << what << ": not a black frame";
    EXPECT_GT(DistinctColours(shot), 16) << what << ": a scene is drawn, not a flat colour";
}

// The share of pixels whose colour differs by more than 24 in a channel, 0..1.
double ChangedShare(const Screenshot& a, const Screenshot& b) {
    if (a.rgba.size() != b.rgba.size() || a.rgba.empty()) {
        return 1.0;
    }
    size_t changed = 0;
    for (size_t i = 0; i + 3 < a.rgba.size(); i += 4) {
        bool differs = false;
        for (size_t c = 0; c < 3; ++c) {
            differs = differs || std::abs(a.rgba[i + c] - b.rgba[i + c]) > 24;
        }
        changed += differs ? 1 : 0;
    }
    return static_cast<double>(changed) / static_cast<double>(a.rgba.size() / 4);
}

std::unique_ptr<GameApplication> StartGame(Player* player) {
    auto app = std::make_unique<GameApplication>();
    if (!app->Initialize(StartupOptions{})) {
        delete player;
        return nullptr;
    }
    player->RunsWhilePaused = true;
    app->AddObject(player);
    player->Initialize(app.get());
    return app;
}

TEST(WindowsPlay, TheSandboxIsPlayedSavedOnCloseAndFoundAsLeft) {
    GameFolder folder;

    // First start: the main menu, then the sandbox played.
    auto* first = new Player();
    auto app = StartGame(first);
    ASSERT_NE(app, nullptr) << "the game starts";
    Player& p = *first;
    Screenshot menu;
    Screenshot played;
    EngineSnapshot left;
    double fastest = 0.0; // rad/s, the crank's top speed on the starter
    uint64_t soundAtStart = 0;
    p.Add("the main menu drawn", [&] {
        if (!p.MenuShown() || p.frame < 3) {
            return false;
        }
        menu = ReadMainTarget(p.app);
        return true;
    });
    p.Tap("ESC: the main menu gives way to the PAUSED page", VK_ESCAPE);
    p.Add("the PAUSED page", [&] { return p.frame > 2; });
    p.Tap("ESC: back to the game", VK_ESCAPE);
    p.Add("running", [&] {
        soundAtStart = p.app->audioOutput.GetWrittenSamples();
        return !p.app->IsPaused() && p.MenuGone();
    });
    p.Drag("HEAT dragged all the way up", [&] { return p.Scene()->Heat; }, 0.0f, 0.045f);
    p.Add("the burner is lit", [&] { return p.Input().heat > 0.9; });
    p.Add("SPACE held until the crank turns", [&] {
        if (p.frame == 0) {
            player::PushKey(p.app, VK_SPACE, true);
        }
        fastest = std::max(fastest, p.State().engineSpeed);
        return fastest > 5.0 * kRpm;
    });
    p.Add("SPACE let go", [&] {
        player::PushKey(p.app, VK_SPACE, false);
        return true;
    });
    double heatedFrom = 0.0; // K
    double heatedAt = 0.0;   // s simulated
    p.Add("a few simulated seconds of heating", [&] {
        if (p.frame == 0) {
            heatedFrom = p.State().waterTemperature;
            heatedAt = p.SimulatedSeconds();
        }
        return p.SimulatedSeconds() - heatedAt > 3.0;
    });
    p.Tap("ESC: paused, the engine held as it is", VK_ESCAPE);
    p.Add("paused", [&] { return p.app->IsPaused() && p.frame > 2; });
    p.Add("the window closed", [&] {
        played = ReadMainTarget(p.app);
        left = {p.Input().heat, p.State().waterTemperature, p.State().boilerPressure, p.State().crank.angle};
        player::CloseWindow(p.app);
        return true;
    });
    app->Run();
    const std::string firstFailure = p.failure;
    const uint64_t sound = app->audioOutput.GetWrittenSamples() - soundAtStart;
    app->Shutdown();
    app.reset();

    ASSERT_EQ(firstFailure, "");
    ExpectDrawn(menu, "the main menu");
    ExpectDrawn(played, "the sandbox");
    EXPECT_GT(ChangedShare(menu, played), 0.05) << "the sandbox is not the menu's picture";
    EXPECT_GT(left.waterTemperature, heatedFrom) << "the burner heats the water: the model steps";
    EXPECT_GT(sound, 44100u) << "more than a second of sound went to the output device";
    EXPECT_FALSE(std::filesystem::is_empty(folder.path)) << "closing saved the game beside it";

    // Second start in the same folder: the sandbox as it was left.
    auto* second = new Player();
    app = StartGame(second);
    ASSERT_NE(app, nullptr) << "the game starts again";
    Player& q = *second;
    EngineSnapshot found;
    Screenshot restored;
    q.Add("the sandbox back, drawn for a few frames", [&] {
        if (q.frame < 5) {
            return false;
        }
        restored = ReadMainTarget(q.app);
        found = {q.Input().heat, q.State().waterTemperature, q.State().boilerPressure, q.State().crank.angle};
        player::CloseWindow(q.app);
        return true;
    });
    app->Run();
    const std::string secondFailure = q.failure;
    app->Shutdown();
    app.reset();

    WriteScreenshot(menu, folder.previous / "windows_play_menu.ppm");
    WriteScreenshot(played, folder.previous / "windows_play_sandbox.ppm");
    WriteScreenshot(restored, folder.previous / "windows_play_restored.ppm");
    ASSERT_EQ(secondFailure, "");
    ExpectDrawn(restored, "the sandbox started again");
    EXPECT_NEAR(found.heat, left.heat, 0.01);
    EXPECT_NEAR(found.waterTemperature, left.waterTemperature, 0.5);
    EXPECT_NEAR(found.boilerPressure, left.boilerPressure, 0.01 * left.boilerPressure);
    EXPECT_NEAR(std::remainder(found.crankAngle - left.crankAngle, 2.0 * std::numbers::pi), 0.0, 0.5);
}

} // namespace
