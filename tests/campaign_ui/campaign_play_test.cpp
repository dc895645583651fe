// The whole game on a display (run under xvfb-run): from a first start, the campaign is started the way the main
// menu's START does; a script object opens and answers the letters the way the letter card does (EASY for the
// welcome letter, the training offer refused, rewards claimed), waits for the difficulty logo and takes a screenshot of
// the campaign scene. It then lays every cable as the player's drags would and repairs the boiler as the part
// viewer's REPAIR does once its checklist holds; once the story hands every control over, it runs the engine through
// the engine scene's controls (the starter with the space key) and works the gear sticks up, and waits on simulated
// time until the frequency changer powers the town. The town is screenshot at midday and at midnight, its clock run
// on with the developer fast-time flag while the engine keeps running. Finally the game is closed; a second start
// with the same data comes back into the saved campaign with the difficulty kept. Real time (about three minutes):
// labelled long.
#include <gtest/gtest.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>

#include <SDL2/SDL.h>

#include "../app/temp_directory.h"
#include "../app/window_readback.h"
#include "../campaign/engine_driver.h"
#include "app/base_game_mode.h"
#include "app/game_application.h"
#include "app/startup_config.h"
#include "campaign/generator_dlc.h"
#include "campaign/generator_dlc_bridge.h"
#include "campaign/generator_dlc_channel.h"
#include "campaign/generator_dlc_simulation.h"
#include "campaign/part_catalogue.h"
#include "campaign_ui/generator_dlc_visualization.h"
#include "generator/gear_shift.h"
#include "scene/steam_engine_visualization.h"
#include "ui/mode_selector.h"
#include "ui/pause_menu.h"

namespace {

using campaign::GeneratorDlc;
namespace bridge = campaign::GeneratorDlcBridge;

constexpr int32_t kWelcomeLetter = 3584;
constexpr int32_t kEasyAnswer = 3; // difficulty 3 - answer
constexpr int32_t kTrainingOffer = 528;
constexpr int32_t kRefuseAnswer = 1;
constexpr double kGiveUpSeconds = 240.0; // simulated s without a chosen difficulty
// Simulated s from the cables laid to the town powered: the hand-over, heating from cold (about a minute) and the
// generator's run-up (about another).
constexpr double kPowerLimit = 300.0;

// The town's hours the sky shows as midday and as night.
bool IsMidday(double hour) {
    return hour >= 11.5 && hour < 14.0;
}
bool IsNight(double hour) {
    return hour >= 23.0 || hour < 2.5;
}

// What the first session saw.
struct PlayResult {
    bool started = false;
    int letters = 0; // letters answered
    int32_t difficulty = 4;
    Screenshot shot;
    bool cablesConnected = false; // every cable slot connected in the snapshot
    bool engineRunning = false;   // the crank turned on its own after the starter
    bool powered = false;         // the grid at the converter's voltage, connected and not tripped
    int32_t rangeGear = 0;        // when powered
    int32_t closingGear = 0;      // when the game was closed
    double poweredAfter = -1.0;   // simulated s from the cables laid to the town powered
    double dayHour = -1.0;        // the town's hour at each screenshot
    double nightHour = -1.0;
    Screenshot day;
    Screenshot night;
};

class CampaignScript : public GameObject {
public:
    void Update(float) override {
        auto* mode = dynamic_cast<GeneratorDlc*>(app->GetCurrentMode());
        if (mode == nullptr) {
            if (!switched && dynamic_cast<BaseGameMode*>(app->GetCurrentMode()) != nullptr) {
                // What the campaign page's START does: the mode changes and the main menu closes.
                app->pauseMenu->MainMenu->ModeStarted = true;
                app->ChangeGameMode(GeneratorDlc::kModeId, true);
                switched = true;
            }
            return;
        }
        campaign::GeneratorDlcVisualization* scene = mode->GetCampaignScene();
        if (scene == nullptr) {
            return;
        }
        result.started = true;
        if (app->IsPaused()) {
            app->SetPaused(false);
        }
        if (mode->IsPaused()) {
            mode->SetPaused(false);
        }
        const campaign::GeneratorDlcSnapshot& s = mode->GetChannel()->CurrentState();
        const double t = static_cast<double>(app->host->GetSimulatedTime()) * 1e-9;
        for (const campaign::Letter& letter : s.letters) {
            const auto sequence = static_cast<int16_t>(letter.Sequence());
            if (!letter.IsRead() && read.insert(sequence).second) {
                app->PostToSimulation(new bridge::ReadLetterEvent(sequence, mode)); // opened on the letter card
            }
            if (letter.IsAwaiting() && letter.ResponseType() != 0 && answered.insert(sequence).second) {
                result.letters += 1;
                app->PostToSimulation(new bridge::RespondToLetterMessage(sequence, Answer(letter.Id()), mode));
            }
            if (letter.RewardHundreds() != 0 && !letter.IsClaimed() && claimed.insert(sequence).second) {
                app->PostToSimulation(new bridge::ClaimLetterRewardEvent(sequence, mode));
            }
        }
        result.difficulty = s.difficulty;
        if (s.difficulty == 4 && t > kGiveUpSeconds) {
            app->RequestClose();
            return;
        }
        if (result.shot.rgba.empty()) {
            if (s.difficulty != 4 && scene->logoOpacity.value > 0.99f) {
                result.shot = ReadFrontBuffer(app);
            }
            return;
        }
        PowerTheTown(mode, s, t);
    }

    static int32_t Answer(int32_t letterId) {
        if (letterId == kWelcomeLetter) {
            return kEasyAnswer;
        }
        return letterId == kTrainingOffer ? kRefuseAnswer : 0;
    }

    // After the first letter: cables and the boiler repair, the engine run once it is handed over, the town
    // powered, then midday and night.
    void PowerTheTown(GeneratorDlc* mode, const campaign::GeneratorDlcSnapshot& s, double t) {
        campaign::GeneratorDlcInput& input = mode->GetChannel()->StagingInput();
        if (cablesLaidAt < 0.0) {
            for (uint64_t slot = 0; slot < campaign::GeneratorDlcSnapshot::kCableCount; ++slot) {
                app->PostToSimulation(new bridge::NewCableEvent(slot, mode->GetSimulation()));
            }
            cablesLaidAt = t;
            lastTime = t;
        }
        RepairTheBoiler(mode, s);
        DriveTheEngine(mode, t - lastTime);
        lastTime = t;
        result.cablesConnected =
            std::all_of(s.cables.begin(), s.cables.end(), [](const campaign::SnapshotCable& c) { return c.connected; });
        if (!result.powered) {
            result.powered = result.cablesConnected && s.gridConnected && !s.tripped &&
                             s.gridVoltage > 0.9 * campaign::GeneratorDlcSimulation::kGridVoltage &&
                             input.alwaysPowered == 0;
            result.poweredAfter = result.powered ? t - cablesLaidAt : -1.0;
            result.rangeGear = s.generator.rangeGear;
            if (!result.powered && t - cablesLaidAt > kPowerLimit) {
                app->RequestClose();
            }
            return;
        }
        // Fast time until the wanted hour, then a simulated second at the normal pace for the scene to settle.
        Screenshot& shot = result.day.rgba.empty() ? result.day : result.night;
        if (shot.rgba.empty()) {
            const bool wanted = &shot == &result.day ? IsMidday(s.city.hour) : IsNight(s.city.hour);
            input.fastTime = wanted ? 0 : 1;
            if (!wanted) {
                settleFrom = -1.0;
                return;
            }
            if (settleFrom < 0.0) {
                settleFrom = t;
            }
            if (t - settleFrom > 1.0) {
                shot = ReadFrontBuffer(app);
                (&shot == &result.day ? result.dayHour : result.nightHour) = s.city.hour;
                settleFrom = -1.0;
            }
            return;
        }
        // The developer flag is saved with the campaign: cleared, and given a moment to reach the simulation.
        input.fastTime = 0;
        HoldKey(SDL_SCANCODE_SPACE, false);
        if (closeFrom < 0.0) {
            closeFrom = t;
        } else if (t - closeFrom > 0.5) {
            result.closingGear = s.generator.rangeGear;
            app->RequestClose();
        }
    }

    // The boiler's repair asked for once, as the part viewer's REPAIR button asks for it, when its checklist holds.
    void RepairTheBoiler(GeneratorDlc* mode, const campaign::GeneratorDlcSnapshot& s) {
        const campaign::PartState& boiler = s.parts.parts[static_cast<size_t>(campaign::kPartBoilerStructure)];
        if (!repairAsked && boiler.conditionsMet) {
            app->PostToSimulation(new bridge::RepairPart(mode, campaign::kPartBoilerStructure, boiler.installedLevel));
            repairAsked = true;
        }
    }

    // Once every control is the player's: the driver's settings written into the engine's input record and the
    // scene's controls snapped to them, the starter held with the space key, the gear sticks placed gear by gear.
    void DriveTheEngine(GeneratorDlc* mode, double dt) {
        SteamEngineVisualization* scene = mode->GetEngineScene();
        const EngineState& state = *scene->EngineIo->state;
        if (!IsInteractiveState(state.controlStates[kSlotHeat])) {
            return; // not handed over yet
        }
        EngineControls& held = *scene->EngineIo->input;
        const EngineControls wanted = driver.Drive(
            {state.boilerFillVolume, state.boilerPressure, state.ambientPressure, state.engineSpeed}, held);
        if (std::memcmp(&wanted, &lastWanted, sizeof(EngineControls)) != 0) {
            held = wanted;
            lastWanted = wanted;
            scene->SyncControlsFromSimulation();
        }
        HoldKey(SDL_SCANCODE_SPACE, wanted.starter > 0.5);
        result.engineRunning = driver.Running();
        if (driver.Running()) {
            driver.ShiftUp(sticks, dt);
            campaign::GeneratorDlcVisualization* campaignScene = mode->GetCampaignScene();
            campaignScene->gearStick->PlaceStick(sticks.rangeGear, sticks.rangeEngagement);
            campaignScene->splitterStick->PlaceStick(sticks.splitterGear, sticks.splitterEngagement);
        }
    }

    // A key pressed or released as the window's keyboard would report it.
    void HoldKey(SDL_Scancode key, bool down) {
        if (down == keyDown) {
            return;
        }
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = key;
        event.key.keysym.sym = SDL_GetKeyFromScancode(key);
        SDL_PushEvent(&event);
        keyDown = down;
    }

    bool switched = false;
    campaign::EngineDriver driver;
    EngineControls lastWanted;          // what the controls were last snapped to
    campaign::GeneratorDlcInput sticks; // where the driver wants the gear sticks
    bool keyDown = false;
    double lastTime = 0.0;      // simulated s of the previous frame
    double cablesLaidAt = -1.0; // simulated s
    bool repairAsked = false;
    double settleFrom = -1.0;
    double closeFrom = -1.0;
    std::set<int16_t> read;
    std::set<int16_t> answered;
    std::set<int16_t> claimed;
    PlayResult result;
};

// Resumes whatever mode the start-up chose and reports it with the campaign's difficulty, gear and cables, then
// closes.
class ResumeScript : public GameObject {
public:
    void Update(float) override {
        if (auto* mode = dynamic_cast<GeneratorDlc*>(app->GetCurrentMode())) {
            const campaign::GeneratorDlcSnapshot& s = mode->GetChannel()->CurrentState();
            campaign = true;
            difficulty = s.difficulty;
            rangeGear = s.generator.rangeGear;
            cablesConnected = std::all_of(s.cables.begin(), s.cables.end(),
                                          [](const campaign::SnapshotCable& c) { return c.connected; });
            if (++frames > 30) {
                app->RequestClose();
            }
        } else if (++frames > 600) {
            app->RequestClose();
        }
    }
    bool campaign = false;
    int32_t difficulty = 4;
    int32_t rangeGear = 0;
    bool cablesConnected = false;
    int frames = 0;
};

// Writes build/campaign_play<suffix>.png and returns its path.
std::string WritePng(const Screenshot& shot, const char* suffix) {
    const std::string png = std::string(VNH_BUILD_DIR) + "/campaign_play" + suffix + ".png";
    stbi_write_png(png.c_str(), shot.width, shot.height, 4, shot.rgba.data(), shot.width * 4);
    return png;
}

// Mean of (r + g + b) / 3 over the town's postcard below the engine (in fractions of the frame), 0..255: the only
// part of the scene that follows the time of day.
double TownLuminance(const Screenshot& shot) {
    const int x0 = shot.width * 45 / 100;
    const int x1 = shot.width * 59 / 100;
    const int y0 = shot.height * 70 / 100;
    const int y1 = shot.height * 92 / 100;
    double sum = 0.0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const size_t i = (static_cast<size_t>(y) * shot.width + x) * 4;
            sum += (shot.rgba[i] + shot.rgba[i + 1] + shot.rgba[i + 2]) / 3.0;
        }
    }
    const int area = (x1 - x0) * (y1 - y0);
    return area > 0 ? sum / area : 0.0;
}

template <class Script> std::unique_ptr<GameApplication> StartWith(Script* script) {
    auto app = std::make_unique<GameApplication>();
    if (!app->Initialize(StartupOptions{})) {
        return nullptr;
    }
    script->RunsWhilePaused = true;
    app->AddObject(script);
    script->Initialize(app.get());
    return app;
}

TEST(CampaignPlay, FromTheFirstLetterToATownPoweredByTheEngineAndBackAfterAQuit) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer build cannot run the campaign in real time";
#endif
    if (!HasDisplay()) {
        GTEST_SKIP() << "no display";
    }
    TempDirectory dir;
    setenv("XDG_DATA_HOME", dir.path.c_str(), 1);

    auto* script = new CampaignScript();
    auto app = StartWith(script);
    ASSERT_NE(app, nullptr);
    app->Run();
    const PlayResult played = script->result;
    app->Shutdown();
    app.reset();

    ASSERT_TRUE(played.started) << "the campaign was started and its scene built";
    EXPECT_GE(played.letters, 1) << "the first letter arrived and was answered";
    EXPECT_EQ(played.difficulty, 0) << "EASY chosen in the welcome letter";
    ASSERT_FALSE(played.shot.rgba.empty());
    EXPECT_GT(DistinctColours(played.shot), 16) << "the campaign scene is drawn: " << WritePng(played.shot, "");

    EXPECT_TRUE(played.cablesConnected) << "every cable laid";
    EXPECT_TRUE(played.engineRunning) << "the engine started once the controls were handed over";
    ASSERT_TRUE(played.powered) << "the town powered within " << kPowerLimit << " simulated s";
    EXPECT_GE(played.rangeGear, 1) << "the generator driven through the gears";
    EXPECT_EQ(played.closingGear, 6) << "and left in sixth";
    ASSERT_FALSE(played.day.rgba.empty()) << "the town at midday";
    ASSERT_FALSE(played.night.rgba.empty()) << "the town at night";
    EXPECT_TRUE(IsMidday(played.dayHour)) << played.dayHour;
    EXPECT_TRUE(IsNight(played.nightHour)) << played.nightHour;
    const std::string dayPng = WritePng(played.day, "_day");
    const std::string nightPng = WritePng(played.night, "_night");
    EXPECT_GT(DistinctColours(played.day), 16) << dayPng;
    EXPECT_GT(DistinctColours(played.night), 16) << nightPng;
    EXPECT_GT(TownLuminance(played.day), TownLuminance(played.night) + 10.0)
        << "the town is darker at night than at midday: " << dayPng << ", " << nightPng;

    auto* resume = new ResumeScript();
    app = StartWith(resume);
    ASSERT_NE(app, nullptr);
    app->Run();
    const bool campaign = resume->campaign;
    const int32_t difficulty = resume->difficulty;
    const int32_t rangeGear = resume->rangeGear;
    const bool cablesConnected = resume->cablesConnected;
    app->Shutdown();
    app.reset();
    EXPECT_TRUE(campaign) << "the second start comes back into the campaign";
    EXPECT_EQ(difficulty, 0) << "with the chosen difficulty";
    EXPECT_EQ(rangeGear, played.closingGear) << "the generator in the gear it was left in";
    EXPECT_TRUE(cablesConnected) << "and the cables laid";
}

} // namespace
