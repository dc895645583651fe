// A headless application for the mode and exchange tests: a temporary data directory with local cloud storage,
// a hand-driven simulation host on a fake clock, and a small game mode with common controls that logs what happens
// to it. Test thread, except where a test starts the simulation thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/change_mode_message.h"
#include "app/game_application.h"
#include "app/game_mode.h"
#include "app/game_mode_detached_message.h"
#include "app/local_platform.h"
#include "app/serializer.h"
#include "app/steam_wrapper.h"
#include "simulation/host_audio_output.h"
#include "temp_directory.h"

// Steps by `tick` ns on every reading once ticking is switched on; read by the simulation thread.
struct RigClock : MonotonicClock {
    int64_t NowNanoseconds() override { return now.fetch_add(tick.load()) + tick.load(); }
    std::atomic<int64_t> now{1'000'000'000};
    std::atomic<int64_t> tick{0};
};

// An audio output whose device never reports that it has played everything.
struct NeverSilentOutput : HostAudioOutput {
    void ApplyPendingSource() override {}
    void UpdateClock() override {}
    int32_t Update(bool) override { return 0; }
    AudioOutputFigures GetFigures() const override { return {}; }
    bool HasPlayedOut() const override { return false; }
};

class TestMode : public GameMode {
public:
    TestMode(int32_t modeId, std::vector<std::string>* sharedLog)
        : GameMode(modeId, true), log(sharedLog), controls(std::make_unique<CommonControlsExtension>()),
          fileName("test_mode_" + std::to_string(modeId) + ".dat") {}
    ~TestMode() override { Note("delete"); }

    Bounds GetViewRect() const override { return view; }
    void Attach(SimulationHost* simulationHost) override {
        simulationHost->AddExtension(controls.get());
        Note("attach");
    }
    void Detach(SimulationHost* simulationHost) override {
        simulationHost->RemoveExtension(controls.get());
        Note("detach");
    }
    // A tag, a value of every version and one that files of version 101 on hold.
    void Serialize(Serializer& archive) override {
        passes.push_back((archive.IsReading() ? "r" : "w") + std::to_string(archive.version));
        archive.Tag("TSTMODE");
        archive.SerializeInt32(value, 0, 1'000'000);
        Serializer::VersionGate gate(archive, 101);
        archive.SerializeInt32(lateValue, 0, 1'000'000);
    }
    void OnLoaded() override { Note("loaded"); }
    void Save(std::unique_ptr<Serializer> archive, bool now) override {
        if (now) {
            app->saveManager->Save(fileName, *archive, false);
        } else {
            app->saveManager->QueueSave(fileName, std::move(archive), false);
        }
    }
    bool Load(Serializer& archive) override { return app->saveManager->Load(fileName, archive, false); }
    const char* GetSaveFileName() const override { return fileName.c_str(); }
    void CreateObjects() override { Note("create"); }
    void DestroyObjects() override { Note("destroy"); }
    void SyncObjects() override { Note("sync"); }
    void ReadState(uint64_t t) override { controls->StateQueue().Consume(t); }
    void PublishInput(uint64_t t) override {
        publishedAt = t;
        controls->InputQueue().Publish(t);
    }
    float GetZoom() const override { return zoom; }
    std::array<float, 2> GetCameraPosition() const override { return camera; }
    CommonControlsExtension* GetControls() const override { return withControls ? controls.get() : nullptr; }

    void Note(const std::string& what) { log->push_back(what + " " + std::to_string(GetId())); }

    std::vector<std::string>* log;
    std::unique_ptr<CommonControlsExtension> controls;
    std::string fileName;
    std::vector<std::string> passes; // "r99", "w100", ...: direction and version of every Serialize
    int32_t value = 7;
    int32_t lateValue = 11;
    uint64_t publishedAt = 0;
    Bounds view{-0.1f, -0.098f, 0.1f, 0.098f};
    std::array<float, 2> camera{0.0f, 0.0f};
    float zoom = 1.0f;
    bool withControls = true;
};

class AppRig {
public:
    // `output`: the host's audio output (null: a silent host without synthesiser).
    explicit AppRig(HostAudioOutput* output = nullptr) : steam(std::make_unique<LocalPlatform>(dir.path)) {
        steam.Initialize();
        app.settings = std::make_unique<Settings>();
        app.saveManager = std::make_unique<SaveManager>(dir.path);
        app.saveManager->SetCloudStorage(&steam);
        app.host = std::make_unique<SimulationHost>();
        app.host->Initialize(output);
        app.host->SetClock(&clock);
        app.gameModes = std::make_unique<GameModeManager>();
        app.gameModes->Bind(&app);
        for (int32_t id = 0; id < GameModeManager::kModeCount; ++id) {
            app.gameModes->SetFactory(id, [this, id] { return std::make_unique<TestMode>(id, &log); });
        }
    }
    ~AppRig() {
        clock.tick = 1'000'000;    // a thread still running drains on its own clock
        app.simulationThread = {}; // stops and joins a thread the test left running
        FreeLeftovers();
    }

    // The start-up hand-over: the first input, the pending mode applied on this thread, the attach pumped.
    void Start() {
        app.SendInput(true);
        app.host->Synchronize();
        app.host->ApplyPendingGameMode();
        app.host->Synchronize();
        Pump();
    }
    // One exchange of the frame loop with everything published so far taken in.
    void Pump() {
        app.renderTime = UINT64_MAX / 2;
        app.PumpMessages();
    }
    // Steps the hand-driven host far enough to take in input stamped 20 ms ahead, and to fade modes.
    void Step(double seconds = 0.03) { app.host->Advance(seconds); }
    TestMode* Current() const { return static_cast<TestMode*>(app.currentMode); }
    std::string CloudFile(const std::string& name) const { return dir.File("cloud/" + name); }

    // Messages and modes left in the channel and the host when the application stopped pumping.
    void FreeLeftovers() {
        std::set<GameMode*> modes = {app.currentMode, app.host->GetPendingMode(), app.host->GetCurrentMode()};
        if (app.host->GetCurrentMode() != nullptr) {
            app.host->GetCurrentMode()->Detach(app.host.get());
        }
        HostChannel& channel = app.host->GetChannel();
        channel.ConsumeInput(UINT64_MAX / 2);
        channel.ConsumeOutput(UINT64_MAX / 2);
        for (MessageQueue* queue : {&channel.PendingInput().messages, &channel.InterpolatedInput().messages,
                                    &channel.PendingOutput().messages, &channel.InterpolatedOutput().messages}) {
            while (Message* message = queue->Pop()) {
                if (auto* change = dynamic_cast<ChangeModeMessage*>(message); change != nullptr && change->stage == 2) {
                    modes.insert(change->mode);
                } else if (auto* detached = dynamic_cast<GameModeDetachedMessage*>(message)) {
                    modes.insert(detached->mode);
                }
                delete message;
            }
        }
        for (GameMode* mode : modes) {
            delete mode;
        }
        app.currentMode = nullptr;
    }

    TempDirectory dir;
    std::vector<std::string> log;
    RigClock clock;
    SteamWrapper steam;
    GameApplication app;
};
