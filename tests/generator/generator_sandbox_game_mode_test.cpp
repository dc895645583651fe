// The generator sandbox mode on a headless application with a hand-driven host: its rectangles and energy
// figures, a first start, the requests of the panel reaching only an attached sandbox, and its save coming back
// paused with the panel as it was left.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "../app/mode_rig.h"
#include "../scene/generator_brake_labels.h"
#include "generator/gear_shift.h"
#include "generator/generator_sandbox_bridge.h"
#include "generator/generator_sandbox_game_mode.h"
#include "generator/generator_sandbox_simulation.h"
#include "generator/generator_sandbox_visualization.h"
#include "scene/camera_controller.h"
#include "scene/steam_engine_visualization.h"
#include "simulation/varnholt.h"
#include "ui/slider.h"
#include "ui/toggle.h"

namespace {

struct GeneratorRig : AppRig {
    GeneratorRig() {
        app.gameModes->SetFactory(GeneratorSandboxGameMode::kModeId,
                                  [] { return std::make_unique<GeneratorSandboxGameMode>(); });
    }
    GeneratorSandboxGameMode* Sandbox() const { return dynamic_cast<GeneratorSandboxGameMode*>(app.currentMode); }
    void StartSandbox(bool load) {
        app.ChangeGameMode(GeneratorSandboxGameMode::kModeId, load);
        Start();
    }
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

TEST(GeneratorSandboxGameMode, RectanglesAndEnergyFiguresOfTheBench) {
    GeneratorRig rig;
    rig.StartSandbox(false);
    GeneratorSandboxGameMode* mode = rig.Sandbox();
    ASSERT_NE(mode, nullptr);
    const Bounds view = mode->GetViewRect();
    EXPECT_FLOAT_EQ(view.x0, -0.12277775f);
    EXPECT_FLOAT_EQ(view.x1, 0.375f);
    EXPECT_NEAR(view.y0, -0.04f - 0.14f * 0.97f, 1e-6);
    EXPECT_NEAR(view.y1, -0.04f + 0.14f * 0.97f, 1e-6);
    const Bounds sub = mode->GetSubViewRect();
    EXPECT_FLOAT_EQ(sub.x0, -0.12277775f);
    EXPECT_NEAR(sub.x1, -0.12277775f + 0.49777775f / 3.0f, 1e-6);
    EXPECT_NEAR(sub.y0, 0.1f - 2.0f * 0.28f / 3.0f, 1e-6);
    EXPECT_FLOAT_EQ(sub.y1, 0.1f);

    // The overlay's efficiency divides energy by energy: both figures are joules since the counter's reset.
    GeneratorSandboxSnapshot& shown = mode->GetChannel()->state.InterpolatedRecord();
    shown.inputEnergy = 400.0;
    shown.outputEnergy = 100.0;
    shown.outputPower = 3.0;
    shown.generator.energy = 250.0;
    EXPECT_EQ(mode->GetInputEnergy(), 400.0);
    EXPECT_EQ(mode->GetOutputEnergy(), 100.0);
    EXPECT_EQ(mode->GetGeneratorValue(), 250.0);
    EXPECT_TRUE(mode->demonModeAllowed);
    EXPECT_EQ(mode->GetDebugPanel(), nullptr);
}

TEST(GeneratorSandboxGameMode, AFirstStartRunsWithEveryRecordAtItsDefaults) {
    GeneratorRig rig;
    rig.StartSandbox(true); // no save yet
    GeneratorSandboxGameMode* mode = rig.Sandbox();
    ASSERT_NE(mode, nullptr);
    ASSERT_NE(mode->GetPanel(), nullptr);
    ASSERT_NE(mode->GetVisualization(), nullptr);
    EXPECT_FALSE(mode->IsPaused());
    const GeneratorSandboxInput defaults;
    const GeneratorSandboxInput& staging = mode->GetChannel()->StagingInput();
    EXPECT_EQ(staging.rotorMass, defaults.rotorMass);
    EXPECT_EQ(staging.rangeEngagement, 0.0);
    EXPECT_EQ(mode->GetPanel()->rangeStick->GetEngagement(), 0.0);
    EXPECT_FLOAT_EQ(mode->GetCameraPosition()[0], GeneratorSandboxGameMode::kModeRect.CenterX());
    EXPECT_FLOAT_EQ(mode->GetCameraPosition()[1], GeneratorSandboxGameMode::kModeRect.CenterY());
    rig.RunFrames(3);
    EXPECT_FALSE(mode->IsUnstepped());

    // The bench's engine scene shows the burner's heat mark and power, the sediment read-outs, and no over-speed
    // warning; the boiler is repaired with R as in the engine sandbox.
    const SteamEngineVisualization* scene = mode->GetEngineScene();
    EXPECT_TRUE(scene->HeatIndicatorShown);
    EXPECT_TRUE(scene->SedimentReadoutsShown);
    EXPECT_FALSE(scene->MortalityRevealAllowed);
    EXPECT_TRUE(scene->KeyRepairEnabled);
}

// The bench moves BRAKE's and BRAKE STOP's value labels to the right of their controls, one above the other, in text
// twice the usual height; the sliders lay their labels out every frame, and the labels stay where the bench put them.
TEST(GeneratorSandboxGameMode, BrakeLabelsStayWhereTheBenchPutsThem) {
    GeneratorRig rig;
    rig.StartSandbox(false);
    SteamEngineVisualization* scene = rig.Sandbox()->GetEngineScene();
    ASSERT_NE(scene, nullptr);
    for (int i = 0; i < 5; ++i) {
        rig.app.ActivatePendingObjects();
        rig.app.UpdateObjects(1.0f / 60.0f);
    }
    ExpectGeneratorBrakeLabels(*scene);
}

TEST(GeneratorSandboxGameMode, RequestsReachOnlyTheAttachedSandbox) {
    GeneratorRig rig;
    rig.StartSandbox(false);
    GeneratorSandboxGameMode* mode = rig.Sandbox();
    ASSERT_NE(mode, nullptr);
    Varnholt& engine = *mode->GetEngine();
    engine.sedimentMass = 0.002;
    engine.dissolvedMinerals = 0.001;
    rig.app.PostToSimulation(new GeneratorSandboxBridge::ResetBoilerSediment(mode));
    rig.RunFrames(3);
    EXPECT_EQ(engine.sedimentMass, 0.0);
    EXPECT_EQ(engine.dissolvedMinerals, 0.0);

    // A request still in flight when the sandbox has been left and deleted must not touch the freed mode.
    auto* late = new GeneratorSandboxBridge::ResetEfficiencyCounter(mode);
    rig.app.ChangeGameMode(0, false);
    rig.app.SendInput(false);
    while (rig.app.host->GetPendingMode() == nullptr || rig.app.host->GetModeFade() != 0.0) {
        rig.Step(0.005);
    }
    ASSERT_TRUE(rig.app.host->ApplyPendingGameMode());
    rig.app.host->Synchronize();
    rig.Pump();
    ASSERT_NE(rig.app.currentMode, nullptr);
    ASSERT_EQ(rig.Sandbox(), nullptr) << "the sandbox was replaced and deleted";
    rig.app.PostToSimulation(late);
    rig.RunFrames(3);
}

TEST(GeneratorSandboxGameMode, SaveQuitAndStartAgainComesBackPausedWithThePanelAsItWasLeft) {
    auto first = std::make_unique<GeneratorRig>();
    first->StartSandbox(true);
    GeneratorSandboxGameMode* played = first->Sandbox();
    ASSERT_NE(played, nullptr);
    GeneratorSandboxInput& panel = played->GetChannel()->StagingInput();
    panel.rangeGear = 1;
    panel.rangeEngagement = 1.0;
    panel.splitterGear = 2;
    panel.splitterEngagement = 0.9;
    panel.excitation = 0.4;
    panel.masterEnable = 1;
    panel.waterLevelLoop = 1;
    panel.speedReadoutPinned = 1;
    first->RunFrames(30);
    first->app.Save(true, false);

    GeneratorRig second;
    for (const char* name : {GameModeManager::kProgramFileName, GeneratorSandboxGameMode::kSaveFileName}) {
        std::filesystem::create_directories(std::filesystem::path(second.CloudFile(name)).parent_path());
        std::filesystem::copy_file(first->CloudFile(name), second.CloudFile(name));
    }
    first.reset();
    Serializer program;
    second.app.saveManager->LoadOrBegin(GameModeManager::kProgramFileName, program, false, Serializer::kKindOther);
    second.app.gameModes->Serialize(program);
    second.Start();
    GeneratorSandboxGameMode* resumed = second.Sandbox();
    ASSERT_NE(resumed, nullptr);
    EXPECT_TRUE(resumed->IsPaused());
    const GeneratorSandboxInput& restored = resumed->GetChannel()->StagingInput();
    EXPECT_EQ(restored.rangeGear, 1);
    EXPECT_EQ(restored.splitterGear, 2);
    EXPECT_EQ(restored.excitation, 0.4);
    EXPECT_EQ(restored.masterEnable, 1);
    EXPECT_EQ(restored.waterLevelLoop, 1);
    GeneratorSandboxVisualization* shownPanel = resumed->GetPanel();
    ASSERT_NE(shownPanel, nullptr);
    EXPECT_EQ(shownPanel->rangeStick->GetGear(), 1);
    EXPECT_NEAR(shownPanel->rangeStick->GetEngagement(), 1.0, 0.05);
    EXPECT_EQ(shownPanel->splitterStick->GetGear(), 2);
    EXPECT_NEAR(shownPanel->splitterStick->GetEngagement(), 0.9, 0.05);
    EXPECT_TRUE(shownPanel->toggles[GeneratorSandboxVisualization::kMasterToggle]->On);
    EXPECT_TRUE(shownPanel->toggles[1]->On);
    EXPECT_NEAR(shownPanel->sliders[GeneratorSandboxVisualization::kExcitationSlider]->GetValue(), 0.4f, 1e-6);
    EXPECT_EQ(resumed->GetSimulation()->generator.rangeGear, 1) << "the generator kept its gears";
}

} // namespace
