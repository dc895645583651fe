// The frame cost of the whole game on this machine's OpenGL: each game mode at 1280x720 and 1920x1080 with the
// engine running (unpaused, burner and throttle open, the starter held until the crank turns), beside the engine
// demonstration drawn at the same sizes in the same run, so the game's cost reads as a ratio to the demo's.
// Per case: frames per second, CPU core-seconds per frame of the whole process and of the main thread.
// A fresh campaign starts with its boiler burst and its controls locked by the introduction's tasks: the driver
// first repairs the boiler as a player does (burner out, boiler drained, the repair asked for through the part
// viewer's request), then frees the controls and fits the top burner and boiler as a played campaign has them,
// and counts the warm-up from then, so the campaign case draws a running engine with its puffs.
// Every case runs in a child process of its own (a fresh window, data directory and simulation); the parent only
// starts them and prints the table. CPU figures hold on a loaded machine, frame rates do not.
//
// With --still the scene stands still through the measured frames: once the crank turns and the warm-up has
// passed, the simulation thread is ended (the state it last published stays on screen) and the frame clock stops
// (the puffs and every animation keep their place), so each measured frame draws the same picture and two builds
// compare within a few percent.
// The process figure then holds the drawing alone, without the simulation thread's share.
//
// Usage: frame_cost [--frames N] [--warmup W] [--shots DIR] [--still]   (under a display of at least 1920x1080)
//        frame_cost --start MODE WIDTH HEIGHT DATADIR: one start on a kept data directory, timed to its first
//        frame; it leaves the game in MODE with the window at that size, so a second start restores both.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/engine_game_mode.h"
#include "app/game_application.h"
#include "app/startup_config.h"
#include "campaign/generator_dlc.h"
#include "campaign/generator_dlc_bridge.h"
#include "campaign/generator_dlc_simulation.h"
#include "campaign/part_catalogue.h"
#include "campaign/task_engine_access.h"
#include "frame_cost_meter.h"
#include "kos_key_codes.h"
#include "kos_keyboard.h"
#include "kos_timing_system.h"
#include "scene/steam_engine_visualization.h"
#include "simulation/varnholt.h"
#include "ui/pause_menu.h"
#include "ui/radial_slider.h"
#include "ui/slider.h"
#include "window_readback.h"

namespace {

struct Size {
    int width; // px
    int height;
};

struct ModeCase {
    int32_t id;
    const char* name;
};

constexpr Size kSizes[] = {{1280, 720}, {1920, 1080}};
constexpr ModeCase kModes[] = {{0, "engine sandbox"}, {2, "generator sandbox"}, {1, "campaign"}};
constexpr double kTurningSpeed = 50.0 * 0.104719755; // rad/s: the crank turns, the starter is let go

// One case's figures, as the child printed them.
struct Figures {
    long frames = 0;
    double wall = 0.0;        // s
    double process = 0.0;     // core-s
    double thread = 0.0;      // s of the main thread's CPU clock
    int stillDifference = -1; // --still: largest channel difference of the first and last measured frames
    bool ok = false;
};

// ---- Child: one mode at one size ----

// A clock that never moves: a timing system on it reports frames of no length.
class StoppedClock : public koMonotonicClock {
public:
    int64_t ReadTicks() override { return 0; }
    int64_t GetFrequency() override { return 1'000'000'000; }
    uint64_t ReadCycleCounter() override { return 0; }
};

// The largest difference of one colour channel between two pictures of one size (255 when the sizes differ).
int LargestDifference(const Screenshot& a, const Screenshot& b) {
    if (a.width != b.width || a.height != b.height) {
        return 255;
    }
    int largest = 0;
    for (size_t i = 0; i < a.rgba.size(); ++i) {
        largest = std::max(largest, std::abs(a.rgba[i] - b.rgba[i]));
    }
    return largest;
}

// Brings a fresh campaign's engine to where a played campaign has it: the controls the introduction's tasks
// lock are free, and the top burner and boiler are fitted (the first burner, 175 W, takes many minutes to raise steam,
// longer than any warm-up here).
class PlayedCampaignRequest final : public campaign::GeneratorDlcBridge::CampaignMessage {
public:
    using CampaignMessage::CampaignMessage;
    bool ApplySimulationSide(SimulationHost* host) override {
        if (campaign::GeneratorDlcSimulation* simulation = AttachedSimulation(host)) {
            for (int slot = 0; slot < kControlSlotCount; ++slot) {
                simulation->engine->controlStates[slot] = campaign::kAccessFree;
            }
            simulation->parts->ApplyLevel(campaign::kPartBurner, 3);
            simulation->parts->ApplyLevel(campaign::kPartBoilerStructure, 3);
            simulation->SyncEngineParts();
        }
        return true;
    }
};

// Drives the mode as a player would leave it running and measures the frames after the warm-up.
class Driver : public GameObject {
public:
    void Update(float) override {
        auto* mode = dynamic_cast<EngineGameMode*>(app->GetCurrentMode());
        if (mode == nullptr || mode->GetId() != modeId || mode->GetEngineScene() == nullptr) {
            return;
        }
        if (app->IsPaused()) {
            app->SetPaused(false);
        }
        // Leaves the first start's main menu as choosing a mode there would: otherwise its background dim (a
        // 100 s fade) turns the running scene into the backdrop colour.
        if (app->pauseMenu != nullptr) {
            app->pauseMenu->MainMenuShown = false;
        }
        SteamEngineVisualization* scene = mode->GetEngineScene();
        if (RepairingBoiler(mode)) {
            return;
        }
        if (auto* campaign = dynamic_cast<campaign::GeneratorDlc*>(mode); campaign != nullptr && !campaignPlayed) {
            app->PostToSimulation(new PlayedCampaignRequest(campaign));
            campaignPlayed = true;
        }
        scene->Heat->KnobSpring.target = 1.0;
        scene->Throttle->SetValue(1.0f);
        scene->Reverser->SetValue(1.0f);
        scene->GetDrainControl()->SetValue(0.0f);
        mode->GetEngine()->inputChannel.PendingRecord().flags[kFlagAutoFill] = 1;
        speed = mode->GetEngine()->stateChannel.InterpolatedRecord().engineSpeed;
        const bool hold = speed < kTurningSpeed;
        if (hold != starterHeld) {
            app->engine.GetKeyboard()->SetKeyState(koKey::kSpace, hold ? koKeyState::Down : koKeyState::Up,
                                                   koKeyCondition::None);
            starterHeld = hold;
        }
        // A still scene is taken from a turning engine, with its puffs: the warm-up counts from then.
        if (still && !turning) {
            turning = speed >= kTurningSpeed || ++turnWait >= kTurnWaitFrames;
            return;
        }
        if (still && frame == warmup - kStillSettleFrames) {
            Freeze();
        }
        if (frame == warmup) {
            if (still) {
                firstShot = ReadFrontBuffer(app);
            }
            meter.Start();
        }
        if (++frame == warmup + frames) {
            meter.Stop(frames);
            width = app->GetScreenWidth();
            height = app->GetScreenHeight();
            const Screenshot shot = ReadFrontBuffer(app);
            if (still) {
                stillDifference = LargestDifference(firstShot, shot);
            }
            if (!shotPath.empty()) {
                stbi_write_png(shotPath.c_str(), shot.width, shot.height, 4, shot.rgba.data(), shot.width * 4);
            }
            app->RequestClose();
        }
    }

    // While the fresh campaign's boiler is burst (a later burst is measured as it is): puts the burner out, stops the
    // water feed, opens the drain and asks for the repair now and then (it is refused until the boiler has been drained
    // and vented for a while, and ignored while under way). False once the boiler is whole.
    bool RepairingBoiler(EngineGameMode* mode) {
        const EngineState& state = mode->GetEngine()->stateChannel.InterpolatedRecord();
        auto* campaign = dynamic_cast<campaign::GeneratorDlc*>(mode);
        if (campaign == nullptr || state.burst == 0 || campaignPlayed) {
            return false;
        }
        SteamEngineVisualization* scene = mode->GetEngineScene();
        scene->Heat->KnobSpring.target = 0.0;
        scene->Throttle->SetValue(0.0f);
        scene->GetDrainControl()->SetValue(1.0f);
        mode->GetEngine()->inputChannel.PendingRecord().flags[kFlagAutoFill] = 0;
        if (++repairWait % kRepairAskFrames == 0) {
            app->PostToSimulation(
                new campaign::GeneratorDlcBridge::RepairPart(campaign, campaign::kPartBoilerStructure, 0));
        }
        return true;
    }

    // Ends the simulation thread (its fade-out drain runs on for a moment; the frames before the measured ones
    // let it finish) and stops the frame clock.
    void Freeze() {
        app->runState.running.exchange(0);
        app->engine.SetTimingSystem(&stoppedTiming);
    }

    static constexpr long kStillSettleFrames = 20;
    static constexpr long kTurnWaitFrames = 150; // frames a still run waits at most for the crank to turn
    static constexpr long kRepairAskFrames = 30; // frames between two requests for the boiler's repair

    int32_t modeId = 0;
    long warmup = 0;
    long frames = 0;
    long frame = 0; // frames updated since the mode was running
    std::string shotPath;
    FrameCostMeter meter;
    int width = 0;
    int height = 0;
    double speed = 0.0; // rad/s
    bool starterHeld = false;
    bool still = false;
    bool turning = false;        // a still run: the crank has turned (or waited long enough)
    long turnWait = 0;           // frames waited for it
    long repairWait = 0;         // frames spent repairing the boiler
    bool campaignPlayed = false; // a campaign's engine has been asked to be as a played campaign has it
    int stillDifference = -1;    // largest channel difference between the first and last measured frames
    Screenshot firstShot;
    StoppedClock stoppedClock;
    koTimingSystem stoppedTiming{stoppedClock};
};

int RunChild(int32_t modeId, Size size, long warmup, long frames, const char* shotPath, bool still) {
    char dataDir[] = "/tmp/vnh_frame_cost_XXXXXX"; // saves and settings of this process alone
    if (mkdtemp(dataDir) == nullptr) {
        std::perror("frame_cost: mkdtemp");
        return 1;
    }
    setenv("XDG_DATA_HOME", dataDir, 1);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    auto app = std::make_unique<GameApplication>();
    if (!app->Initialize(StartupOptions{})) {
        return 1;
    }
    app->ChangeGameMode(modeId, false); // a fresh mode, also for the sandbox a first start restores
    app->engine.window->SetWindowSize(size.width, size.height);
    auto* driver = new Driver();
    driver->RunsWhilePaused = true;
    driver->modeId = modeId;
    driver->warmup = warmup;
    driver->frames = frames;
    driver->shotPath = shotPath != nullptr ? shotPath : "";
    driver->still = still;
    if (still) {
        driver->warmup = std::max(warmup, Driver::kStillSettleFrames + 1);
    }
    app->AddObject(driver);
    driver->Initialize(app.get());
    app->Run();
    const bool measured = driver->frame >= driver->warmup + frames;
    if (measured) {
        driver->meter.Print(stdout);
        std::printf("frame-size: %d %d\nframe-speed: %.1f\n", driver->width, driver->height,
                    driver->speed / 0.104719755);
        if (still) {
            std::printf("frame-still: largest difference %d\n", driver->stillDifference);
        }
    }
    app->Shutdown();
    app.reset();
    std::string removal = std::string("rm -rf '") + dataDir + "'";
    std::system(removal.c_str());
    return measured ? 0 : 1;
}

// ---- Start: the time to the first frame ----

// Notes when the first frame starts and when it has been presented (the second frame starts), then lets the
// game run until `mode` is the current mode and closes it, so that the next start restores that mode.
class StartTimer : public GameObject {
public:
    void Update(float) override {
        const double now = Seconds();
        if (++frame == 1) {
            firstFrameStart = now;
            startMode = app->GetCurrentMode() != nullptr ? app->GetCurrentMode()->GetId() : -1;
        } else if (frame == 2) {
            firstFramePresented = now;
            width = app->GetScreenWidth();
            height = app->GetScreenHeight();
        }
        GameMode* current = app->GetCurrentMode();
        if (frame >= 2 && (current == nullptr || current->GetId() != modeId)) {
            app->ChangeGameMode(modeId, false);
        } else if (frame >= 10) {
            app->RequestClose();
        }
    }

    static double Seconds() {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }

    int32_t modeId = 0;
    int32_t startMode = -1; // the mode of the first frame
    long frame = 0;
    double firstFrameStart = 0.0; // s, steady clock
    double firstFramePresented = 0.0;
    int width = 0; // px
    int height = 0;
};

// One start of the game on the data directory (kept): the seconds from entering main to the end of start-up and
// to the first frame on screen. The game is left in `modeId`, the window at the given size, for the next start.
int RunStart(double mainEntered, int32_t modeId, Size size, const char* dataDir) {
    setenv("XDG_DATA_HOME", dataDir, 1);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    auto app = std::make_unique<GameApplication>();
    if (!app->Initialize(StartupOptions{})) {
        return 1;
    }
    const double initialized = StartTimer::Seconds();
    auto* timer = new StartTimer();
    timer->RunsWhilePaused = true;
    timer->modeId = modeId;
    app->AddObject(timer);
    timer->Initialize(app.get());
    app->engine.window->SetWindowSize(size.width, size.height);
    app->Run();
    std::printf("start: initialize %.3f s, first frame %.3f s (its own %.3f s), window %dx%d, first frame in mode %d\n",
                initialized - mainEntered, timer->firstFramePresented - mainEntered,
                timer->firstFramePresented - timer->firstFrameStart, timer->width, timer->height, timer->startMode);
    app->Shutdown();
    return 0;
}

// ---- Parent: the table ----

Figures RunCase(const std::string& command) {
    Figures f;
    FILE* child = popen(command.c_str(), "r");
    if (child == nullptr) {
        return f;
    }
    char line[512];
    while (std::fgets(line, sizeof line, child) != nullptr) {
        if (std::sscanf(line, "frame-cost: frames %ld wall %lf process %lf thread %lf", &f.frames, &f.wall, &f.process,
                        &f.thread) == 4) {
            f.ok = f.frames > 0;
        }
        std::sscanf(line, "frame-still: largest difference %d", &f.stillDifference);
    }
    f.ok = pclose(child) == 0 && f.ok;
    return f;
}

void PrintRow(Size size, const char* what, const Figures& f, const Figures& demo) {
    if (!f.ok) {
        std::printf("%5dx%-5d %-18s failed\n", size.width, size.height, what);
        return;
    }
    const double n = static_cast<double>(f.frames);
    const double perFrame = f.process / n;
    const double demoPerFrame = demo.ok ? demo.process / static_cast<double>(demo.frames) : 0.0;
    std::printf("%5dx%-5d %-18s %7.1f %12.4f %12.1f %9.2f", size.width, size.height, what, n / f.wall, perFrame,
                1000.0 * f.thread / n, demoPerFrame > 0.0 ? perFrame / demoPerFrame : 0.0);
    if (f.stillDifference >= 0) {
        std::printf("   (still: frames differ by %d)", f.stillDifference);
    }
    std::printf("\n");
    std::fflush(stdout);
}

long Option(int argc, char** argv, const char* name, long fallback) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0) {
            return std::max(1L, std::strtol(argv[i + 1], nullptr, 10));
        }
    }
    return fallback;
}

const char* TextOption(int argc, char** argv, const char* name) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0) {
            return argv[i + 1];
        }
    }
    return nullptr;
}

} // namespace

int main(int argc, char** argv) {
    const double mainEntered = StartTimer::Seconds();
    // frame_cost --start MODE WIDTH HEIGHT DATADIR
    if (argc == 6 && std::strcmp(argv[1], "--start") == 0) {
        return RunStart(mainEntered, std::atoi(argv[2]), {std::atoi(argv[3]), std::atoi(argv[4])}, argv[5]);
    }
    // frame_cost --child MODE WIDTH HEIGHT WARMUP FRAMES SHOT|- [still]
    if ((argc == 8 || argc == 9) && std::strcmp(argv[1], "--child") == 0) {
        const Size size{std::atoi(argv[3]), std::atoi(argv[4])};
        const char* shot = std::strcmp(argv[7], "-") != 0 ? argv[7] : nullptr;
        const bool still = argc == 9 && std::strcmp(argv[8], "still") == 0;
        return RunChild(std::atoi(argv[2]), size, std::atol(argv[5]), std::atol(argv[6]), shot, still);
    }
    const long frames = Option(argc, argv, "--frames", 200);
    const long warmup = Option(argc, argv, "--warmup", 60);
    const char* shots = TextOption(argc, argv, "--shots");
    bool still = false;
    for (int i = 1; i < argc; ++i) {
        still = still || std::strcmp(argv[i], "--still") == 0;
    }
    const std::string self = "'" + std::string(argv[0]) + "'";

    std::printf("%d frames measured after %d%s; CPU per frame in core-seconds (process) and ms (main thread)\n",
                static_cast<int>(frames), static_cast<int>(warmup), still ? ", the scene still" : "");
    std::printf("%-11s %-18s %7s %12s %12s %9s\n", "size", "what", "fps", "process/fr", "main ms/fr", "x demo");
    for (const Size& size : kSizes) {
        const std::string dims = std::to_string(size.width) + " " + std::to_string(size.height);
        const Figures demo = RunCase(std::string("'") + VNH_ENGINE_DEMO + "' --frames " +
                                     std::to_string(warmup + frames) + " --measure " + std::to_string(warmup) +
                                     " --size " + std::to_string(size.width) + "x" + std::to_string(size.height));
        PrintRow(size, "engine demo", demo, demo);
        for (const ModeCase& mode : kModes) {
            std::string shot = "-";
            if (shots != nullptr) {
                shot = std::string("'") + shots + "/frame_cost_" + std::to_string(mode.id) + "_" +
                       std::to_string(size.width) + "x" + std::to_string(size.height) + ".png'";
            }
            const Figures game =
                RunCase(self + " --child " + std::to_string(mode.id) + " " + dims + " " + std::to_string(warmup) + " " +
                        std::to_string(frames) + " " + shot + (still ? " still" : ""));
            PrintRow(size, mode.name, game, demo);
        }
    }
    return 0;
}
