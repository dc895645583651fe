// The whole game on a display (run under xvfb-run): the generator sandbox is entered, the engine is fired up and
// started, both gear sticks are dragged to the end of their first gate with the window's mouse events and let go,
// the generator turns and its read-out follows; the window is read back, the game closed and started again, and the
// sandbox comes back paused with the sticks where they were left. Real time: labelled long.
#include <gtest/gtest.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../app/player_input.h"
#include "../app/temp_directory.h"
#include "../app/window_readback.h"
#include "app/game_application.h"
#include "app/startup_config.h"
#include "generator/gear_shift.h"
#include "generator/generator_sandbox_channel.h"
#include "generator/generator_sandbox_game_mode.h"
#include "generator/generator_sandbox_visualization.h"
#include "kos_key_codes.h"
#include "kos_keyboard.h"
#include "kos_window.h"
#include "scene/steam_engine_visualization.h"
#include "simulation/varnholt.h"
#include "ui/mode_selector.h"
#include "ui/pause_menu.h"
#include "ui/radial_slider.h"
#include "ui/readout.h"
#include "ui/slider.h"

namespace {

void WritePng(const Screenshot& shot, const char* name) {
    const std::string png = std::string(VNH_BUILD_DIR) + "/" + name;
    stbi_write_png(png.c_str(), shot.width, shot.height, 4, shot.rgba.data(), shot.width * 4);
}

// Plays the bench: fires up and starts the engine, then drags the splitter and the range stick into their first
// gates (sideways along the neutral slot, then up into the gate), watches the generator and closes the window.
class BenchScript : public GameObject {
public:
    void Update(float) override {
        auto* mode = dynamic_cast<GeneratorSandboxGameMode*>(app->GetCurrentMode());
        if (mode == nullptr || mode->GetPanel() == nullptr) {
            return;
        }
        // The game opens paused on the main menu: once the menu has faded in and shown a frame of its page's
        // preview, play.
        if (menuShot.rgba.empty()) {
            const PauseMenu* menu = app->pauseMenu;
            if (menu != nullptr && menu->Visibility.value < 0.999f) {
                return;
            }
            if (++menuFrames < 3) {
                return;
            }
            menuShot = ReadFrontBuffer(app);
            if (menu != nullptr && menu->MainMenu != nullptr) {
                const GameModeScreen* shown = nullptr; // the page in view
                for (const GameModeScreen* page : menu->MainMenu->Pages) {
                    shown = (shown == nullptr || page->Opacity > shown->Opacity) ? page : shown;
                }
                previewAt = shown->Preview->transform.LocalToWorld({0.0f, 0.0f, 0.0f, 1.0f});
            }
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
        // Once the cold boiler has 60 psi the starter turns the engine for two seconds, and on until it runs (a
        // slow frame can be longer than the two seconds); two seconds after it is let go both sticks are dragged
        // into first gear.
        const EngineState& engine = mode->GetEngine()->stateChannel.InterpolatedRecord();
        GeneratorSandboxVisualization* panel = mode->GetPanel();
        const GeneratorSandboxSnapshot& s = mode->GetChannel()->CurrentState();
        if (starterFrom < 0.0 && engine.boilerPressure > 101325.0 + 413685.0) {
            starterFrom = t;
        }
        const bool turning = engine.engineSpeed > 60.0 * 0.104719755;
        if (starterFrom >= 0.0 && starterLetGo < 0.0 && (t < starterFrom + 2.0 || !turning)) {
            app->engine.GetKeyboard()->SetKeyState(koKey::kSpace, koKeyState::Down, koKeyCondition::None);
            starterHeld = true;
        } else if (starterHeld) {
            app->engine.GetKeyboard()->SetKeyState(koKey::kSpace, koKeyState::Up, koKeyCondition::None);
            starterHeld = false;
            starterLetGo = t;
        }
        if (starterLetGo >= 0.0 && t >= starterLetGo + 2.0 && stage < 2) {
            Drag(stage == 0 ? panel->splitterStick : panel->rangeStick);
        }
        if (stage == 2 && shiftedAt < 0.0) {
            shiftedAt = t;
        }
        if (shiftedAt >= 0.0 && t >= shiftedAt + 1.0 && firstText.empty()) {
            firstText = panel->speedReadout->Value;
        }
        if (shiftedAt >= 0.0 && t >= shiftedAt + 4.0 && shot.rgba.empty()) {
            rotorSpeed = s.rotorSpeed;
            engineSpeed = mode->GetEngine()->stateChannel.InterpolatedRecord().engineSpeed;
            lastText = panel->speedReadout->Value;
            transmission = panel->transmissionReadout->Value;
            rangeGear = panel->rangeStick->GetGear();
            rangeEngagement = panel->rangeStick->GetEngagement();
            shot = ReadFrontBuffer(app);
            app->RequestClose();
        }
        if (t > 120.0 && shot.rgba.empty()) {
            rotorSpeed = s.rotorSpeed;
            rangeGear = panel->rangeStick->GetGear();
            rangeEngagement = panel->rangeStick->GetEngagement();
            transmission = panel->transmissionReadout->Value + " / " + panel->transmissionReadout->SecondValue +
                           " / stage " + std::to_string(stage);
            engineSpeed = engine.engineSpeed;
            shot = ReadFrontBuffer(app);
            app->RequestClose();
        }
    }

    // One frame of a drag, sent as the window's mouse events: press over the ball, slide to the first column,
    // push up to the gate's end and no further, wait there until the stick is seated, let go.
    void Drag(GearShift* stick) {
        const float w = static_cast<float>(stick->patternWidth);
        const float h = static_cast<float>(stick->patternHeight);
        constexpr int kSideFrames = 8; // software drawing under the virtual display is slow: few frames
        constexpr int kUpFrames = 8;
        constexpr int kMostFrames = 400;
        if (frame == 0) {
            player::MoveTo(app, stick, static_cast<float>(stick->stick.positionX),
                           static_cast<float>(stick->stick.positionY));
        } else if (frame == 1) {
            player::PushButton(true);
        } else if (frame <= 1 + kSideFrames) {
            player::MoveTo(app, stick, -0.5f * w * (frame - 1) / kSideFrames, 0.0f);
        } else if (frame <= 1 + kSideFrames + kUpFrames) {
            player::MoveTo(app, stick, -0.5f * w, 0.5f * h * (frame - 1 - kSideFrames) / kUpFrames);
        } else if (releasedAt < 0 &&
                   ((stick->GetGear() == 1 && stick->GetEngagement() > 0.98) || frame > kMostFrames)) {
            player::PushButton(false);
            releasedAt = frame;
        } else if (releasedAt >= 0 && frame > releasedAt + 5) {
            frame = -1;
            releasedAt = -1;
            ++stage;
        }
        ++frame;
    }

    int stage = 0; // 0 splitter, 1 range, 2 done
    int frame = 0;
    int releasedAt = -1;
    double starterFrom = -1.0; // s of simulated time
    bool starterHeld = false;
    double starterLetGo = -1.0; // s of simulated time
    double shiftedAt = -1.0;
    double rotorSpeed = 0.0;  // rad/s
    double engineSpeed = 0.0; // rad/s
    int rangeGear = 0;
    double rangeEngagement = 0.0;
    std::string firstText;
    std::string lastText;
    std::string transmission;
    int menuFrames = 0;
    Screenshot menuShot;
    koMath::Vector previewAt{}; // px from the screen's centre, y up: the shown page's preview
    Screenshot shot;
};

// Watches the second start: once the sandbox is back with its panel, the main menu has faded out and a few frames
// have been drawn, reads the window back and closes. A loaded machine only makes this slower; the deadline is far beyond any sound run.
class RestoredBenchWatch : public GameObject {
public:
    void Update(float) override {
        const auto* mode = dynamic_cast<GeneratorSandboxGameMode*>(app->GetCurrentMode());
        const bool attached = mode != nullptr && mode->GetPanel() != nullptr;
        const bool menuGone = app->pauseMenu != nullptr && app->pauseMenu->MainMenuFade.value <= 0.0f;
        framesAttached += attached && menuGone ? 1 : 0;
        if (framesAttached >= kFramesToDraw) {
            shot = ReadFrontBuffer(app);
            app->RequestClose();
        } else if (std::chrono::steady_clock::now() > deadline) {
            app->RequestClose();
        }
    }

    static constexpr int kFramesToDraw = 3; // the front buffer holds a frame drawn with the panel in place
    int framesAttached = 0;
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    Screenshot shot;
};

TEST(GeneratorSandboxPlay, ShiftIntoFirstGearTurnsTheGeneratorAndTheSaveComesBackPaused) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer build cannot run the engine in real time";
#endif
    if (!HasDisplay()) {
        GTEST_SKIP() << "no display";
    }
    TempDirectory dir;
    setenv("XDG_DATA_HOME", dir.path.c_str(), 1);

    auto app = std::make_unique<GameApplication>();
    ASSERT_TRUE(app->Initialize(StartupOptions{}));
    app->ChangeGameMode(GeneratorSandboxGameMode::kModeId, true);
    auto* script = new BenchScript();
    script->RunsWhilePaused = true;
    app->AddObject(script);
    script->Initialize(app.get());
    app->Run();
    const double rotorSpeed = script->rotorSpeed;
    const std::string firstText = script->firstText;
    const std::string lastText = script->lastText;
    const std::string transmission = script->transmission;
    const int rangeGear = script->rangeGear;
    const double rangeEngagement = script->rangeEngagement;
    const Screenshot running = script->shot;
    const Screenshot menu = script->menuShot;
    const koMath::Vector previewAt = script->previewAt;
    std::printf("engine %.1f rpm, rotor %.1f rpm, read-out %s -> %s, %s\n", script->engineSpeed / 0.104719755,
                rotorSpeed / 0.104719755, firstText.c_str(), lastText.c_str(), transmission.c_str());
    app->Shutdown();
    app.reset();

    ASSERT_FALSE(menu.rgba.empty());
    WritePng(menu, "generator_sandbox_main_menu.png");
    // The shown page's preview stands on the menu's backdrop: round the preview's origin many pixels differ from
    // the backdrop's colour, taken from the screen's top left quarter.
    const auto pixel = [&](int x, int y) { return &menu.rgba[4 * (static_cast<size_t>(y) * menu.width + x)]; };
    const uint8_t* backdrop = pixel(menu.width / 8, menu.height / 4);
    const int cx = menu.width / 2 + static_cast<int>(previewAt.x);
    const int cy = menu.height / 2 - static_cast<int>(previewAt.y);
    int drawn = 0;
    int total = 0;
    for (int y = std::max(cy - 40, 0); y < std::min(cy + 40, menu.height); ++y) {
        for (int x = std::max(cx - 40, 0); x < std::min(cx + 40, menu.width); ++x) {
            const uint8_t* p = pixel(x, y);
            drawn += std::abs(p[0] - backdrop[0]) + std::abs(p[1] - backdrop[1]) + std::abs(p[2] - backdrop[2]) > 40;
            ++total;
        }
    }
    EXPECT_GT(drawn, total / 5) << "the preview on the main menu, at " << previewAt.x << ", " << previewAt.y;
    ASSERT_FALSE(running.rgba.empty());
    WritePng(running, "generator_sandbox_running.png");
    EXPECT_GT(DistinctColours(running), 16) << "the bench is drawn, not a blank frame";
    EXPECT_EQ(rangeGear, 1);
    EXPECT_GT(rangeEngagement, 0.9);
    EXPECT_EQ(transmission.rfind("GEAR 1 ", 0), 0u) << transmission;
    EXPECT_GT(rotorSpeed, 1.0) << "the generator turns";
    EXPECT_NE(firstText, lastText) << "the speed read-out is live";

    // Started again: the sandbox comes back paused, the sticks in the gates they were left in.
    auto again = std::make_unique<GameApplication>();
    ASSERT_TRUE(again->Initialize(StartupOptions{}));
    ASSERT_NE(again->pauseMenu, nullptr);
    again->pauseMenu->MainMenuShown = false; // past the main menu: the paused bench behind the PAUSED page
    auto* watch = new RestoredBenchWatch();
    watch->RunsWhilePaused = true;
    again->AddObject(watch);
    watch->Initialize(again.get());
    again->Run();
    const Screenshot restored = watch->shot;
    auto* resumed = dynamic_cast<GeneratorSandboxGameMode*>(again->GetCurrentMode());
    ASSERT_NE(resumed, nullptr) << "the program file brings the sandbox back";
    ASSERT_NE(resumed->GetPanel(), nullptr);
    EXPECT_TRUE(resumed->IsPaused());
    EXPECT_EQ(resumed->GetPanel()->rangeStick->GetGear(), 1);
    EXPECT_GT(resumed->GetPanel()->rangeStick->GetEngagement(), 0.9);
    EXPECT_EQ(resumed->GetPanel()->splitterStick->GetGear(), 1);
    ASSERT_FALSE(restored.rgba.empty()) << "the restored bench was drawn within the deadline";
    WritePng(restored, "generator_sandbox_restored.png");
    EXPECT_GT(DistinctColours(restored), 16);
    again->Shutdown();
}

} // namespace
