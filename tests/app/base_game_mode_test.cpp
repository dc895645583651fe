// The steam-engine sandbox mode on a headless application with a hand-driven host: its operations, its scene
// and camera on a first start, the input channels when the simulation stalls, and its save coming back after a
// restart.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "app/base_game_mode.h"
#include "mode_rig.h"
#include "scene/camera_controller.h"
#include "scene/grid_object.h"
#include "scene/steam_engine_visualization.h"

namespace {

constexpr float kCentreX = 0.056726597f;
constexpr float kCentreY = 0.0015420499f;

// A rig whose mode 0 is the sandbox.
struct SandboxRig : AppRig {
    SandboxRig() {
        app.gameModes->SetFactory(BaseGameMode::kModeId, [] { return std::make_unique<BaseGameMode>(); });
    }
    BaseGameMode* Sandbox() const { return dynamic_cast<BaseGameMode*>(app.currentMode); }
    // Frames of the main loop against the hand-driven host: the listener view and the input published, the host
    // stepped, its state read back.
    void RunFrames(int count) {
        for (int i = 0; i < count; ++i) {
            app.currentMode->StoreListenerView();
            app.SendInput(false);
            Step(1.0 / 60.0);
            app.renderTime = app.host->GetSimulatedTime();
            app.PumpMessages();
        }
    }
};

TEST(BaseGameMode, OperationsOfTheSandbox) {
    BaseGameMode mode;
    EXPECT_EQ(mode.GetId(), 0);
    EXPECT_TRUE(mode.demonModeAllowed);
    EXPECT_FALSE(mode.IsUnstepped());
    EXPECT_EQ(mode.GetDebugPanel(), nullptr);
    EXPECT_EQ(mode.GetGeneratorValue(), 0.0);
    EXPECT_STREQ(mode.GetSaveFileName(), "vnh_base.dat");
    for (const Bounds view : {mode.GetViewRect(), mode.GetSubViewRect()}) {
        EXPECT_FLOAT_EQ(view.x0, -0.1174956f);
        EXPECT_FLOAT_EQ(view.y0, -0.09645795f);
        EXPECT_FLOAT_EQ(view.x1, 0.2309488f);
        EXPECT_FLOAT_EQ(view.y1, 0.09954204f);
    }
    // The engine reports to the mode's controls; the listener starts at the scene centre.
    ASSERT_NE(mode.GetControls(), nullptr);
    EXPECT_EQ(mode.GetEngine()->commonControls, mode.GetControls());
    const CommonControlsInput& input = mode.GetControls()->InputQueue().PendingRecord();
    EXPECT_NEAR(input.listenerView[0], kCentreX, 1e-6);
    EXPECT_NEAR(input.listenerView[1], kCentreY, 1e-6);
    EXPECT_EQ(input.listenerView[2], 0.0);
    EXPECT_EQ(input.listenerView[3], 1.0);
    EXPECT_EQ(input.zoom, 1.0);

    SimulationHost host;
    host.Initialize(nullptr);
    mode.Attach(&host);
    const std::vector<SimulationExtension*> attached = {mode.GetControls(), mode.GetEngine()};
    EXPECT_EQ(host.GetExtensions(), attached) << "the controls step before the engine that reads them";
    mode.Detach(&host);
    EXPECT_TRUE(host.GetExtensions().empty());
    host.Destroy();
}

TEST(BaseGameMode, AFirstStartShowsTheSceneCentreAtZoomOneAndTheSceneGoesWithDestroyObjects) {
    SandboxRig rig;
    rig.app.ChangeGameMode(0, true); // there is no save yet
    rig.Start();
    BaseGameMode* mode = rig.Sandbox();
    ASSERT_NE(mode, nullptr);
    ASSERT_NE(mode->GetCamera(), nullptr);
    ASSERT_NE(mode->GetGrid(), nullptr);
    ASSERT_NE(mode->GetVisualization(), nullptr);
    EXPECT_NEAR(mode->GetCameraPosition()[0], kCentreX, 1e-6);
    EXPECT_NEAR(mode->GetCameraPosition()[1], kCentreY, 1e-6);
    EXPECT_EQ(mode->GetZoom(), 1.0f);
    EXPECT_EQ(mode->GetCamera()->targetZoom, 1.0f);
    EXPECT_NEAR(mode->GetCamera()->savedViews[0].CenterX(), kCentreX, 1e-6);

    rig.RunFrames(3);
    EXPECT_NEAR(mode->GetCameraPosition()[0], kCentreX, 1e-6) << "a camera at rest stays where it is";

    GameObject* camera = mode->GetCamera();
    GameObject* grid = mode->GetGrid();
    GameObject* visualization = mode->GetVisualization();
    mode->DestroyObjects();
    EXPECT_TRUE(camera->Deleted && grid->Deleted && visualization->Deleted);
    EXPECT_EQ(mode->GetCamera(), nullptr);
    mode->DestroyObjects(); // harmless the second time
    EXPECT_NEAR(mode->GetCameraPosition()[0], kCentreX, 1e-6);
    EXPECT_EQ(mode->GetZoom(), 1.0f);
}

TEST(BaseGameMode, AStalledChannelSkipsItsInputWithoutHoldingBackTheOther) {
    BaseGameMode mode;
    auto& engineInput = mode.GetEngine()->inputChannel;
    auto& controlsInput = mode.GetControls()->InputQueue();
    while (engineInput.PendingCount() < SnapshotQueue<EngineInput>::kMaxPending) {
        engineInput.Publish(1);
    }
    mode.PublishInput(2);
    EXPECT_EQ(engineInput.PendingCount(), SnapshotQueue<EngineInput>::kMaxPending);
    EXPECT_EQ(controlsInput.PendingCount(), 1u);
}

TEST(BaseGameMode, SaveQuitAndStartAgainBringsTheEngineBackAsItWasLeft) {
    auto first = std::make_unique<SandboxRig>();
    first->app.ChangeGameMode(0, true);
    first->Start();
    BaseGameMode* played = first->Sandbox();
    ASSERT_NE(played, nullptr);
    EngineInput& controls = played->GetEngine()->inputChannel.PendingRecord();
    controls.heat = 1.0;
    controls.throttle = 0.6;
    controls.reverser = 1.0;
    played->GetCamera()->SetPan(0.08f, -0.01f);
    played->GetCamera()->SetZoom(0.5f, 0.5f);
    first->RunFrames(120);

    // The state the player leaves, as the simulation holds it.
    const Varnholt& engine = *played->GetEngine();
    const double waterEnergy = engine.waterEnergy;
    const double crankAngle = engine.bodies[Varnholt::kCrank].angle;
    ASSERT_GT(waterEnergy, Varnholt().waterEnergy) << "two seconds of heat warm the water";
    first->app.Save(true, false); // as the close sequence writes it

    SandboxRig second;
    for (const char* name : {GameModeManager::kProgramFileName, BaseGameMode::kSaveFileName}) {
        std::filesystem::create_directories(std::filesystem::path(second.CloudFile(name)).parent_path());
        std::filesystem::copy_file(first->CloudFile(name), second.CloudFile(name));
    }
    first.reset();
    Serializer program;
    second.app.saveManager->LoadOrBegin(GameModeManager::kProgramFileName, program, false, Serializer::kKindOther);
    second.app.gameModes->Serialize(program);
    second.Start();
    BaseGameMode* resumed = second.Sandbox();
    ASSERT_NE(resumed, nullptr);
    EXPECT_EQ(resumed->GetEngine()->waterEnergy, waterEnergy);
    EXPECT_EQ(resumed->GetEngine()->bodies[Varnholt::kCrank].angle, crankAngle);
    const EngineInput& resumedControls = resumed->GetEngine()->inputChannel.PendingRecord();
    EXPECT_EQ(resumedControls.heat, 1.0);
    EXPECT_EQ(resumedControls.throttle, 0.6);
    EXPECT_EQ(resumedControls.reverser, 1.0);
    EXPECT_NEAR(resumed->GetCameraPosition()[0], 0.08f, 1e-6);
    EXPECT_NEAR(resumed->GetCameraPosition()[1], -0.01f, 1e-6);
    EXPECT_EQ(resumed->GetZoom(), 0.5f);
}

// A minute of play on the simulation alone (labelled long): burner on with automatic filling, throttle open and
// the starter held for two seconds once steam is up.
TEST(BaseGameMode, AScriptedColdStartRunsTheEngineAbove100RpmWithinAMinute) {
    SandboxRig rig;
    rig.app.ChangeGameMode(0, true);
    rig.Start();
    BaseGameMode* mode = rig.Sandbox();
    ASSERT_NE(mode, nullptr);
    EngineInput& input = mode->GetEngine()->inputChannel.PendingRecord();
    input.heat = 1.0;
    input.flags[kFlagAutoFill] = 1;
    input.throttle = 0.0;
    input.reverser = 1.0;
    input.reliefSetting = 0.5;
    constexpr int kFramesPerSecond = 60;
    for (int second = 0; second < 60; ++second) {
        input.starter = (second >= 5 && second < 7) ? 1.0 : 0.0;
        rig.RunFrames(kFramesPerSecond);
    }
    const EngineState& state = mode->GetEngine()->stateChannel.InterpolatedRecord();
    EXPECT_GT(state.engineSpeed, 100.0 * 0.104719755) << "rad/s";
    EXPECT_GT(mode->GetEngine()->revolutions, 50);

    // The engine's efficiency as the debug overlay shows it: the work at the crank over the burner's heat, read
    // from the interpolated state, agrees with the model's own integrals (a frame behind at most).
    const EnergyStatistic& energy = mode->GetEngine()->energy;
    EXPECT_NEAR(mode->GetInputEnergy(), energy.input, 0.01 * energy.input);
    EXPECT_NEAR(mode->GetOutputEnergy(), energy.output, 0.01 * energy.output);
    rig.app.BuildOverlayText();
    const std::string& column = rig.app.overlayText[0];
    const size_t at = column.find("EFFICIENCY: ");
    ASSERT_NE(at, std::string::npos) << column;
    const double shown = std::stod(column.substr(at + 12)) / 100.0;
    EXPECT_GT(shown, 0.0);
    EXPECT_LT(shown, 1.0);
    EXPECT_NEAR(shown, energy.output / energy.input, 0.01 * shown);
    std::printf("a minute of the sandbox: %.0f J of heat, %.1f J at the crank, efficiency %.4f %%\n", energy.input,
                energy.output, shown * 100.0);
}

} // namespace
