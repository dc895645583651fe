// The campaign mode on a headless application: its rectangles, saving at once or through the queue, a first
// start without a save, a damaged or newer save kept aside for a fresh campaign, the interface's settings and the
// upgraded engine coming back from a save, and a stalled campaign input queue holding back only the campaign's
// own input.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "app/save_manager.h"
#include "campaign/parts_model.h"
#include "campaign_mode_rig.h"
#include "scene/steam_engine_visualization.h"
#include "simulation/varnholt.h"

namespace campaigntest {
namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A campaign played for a few frames with some interface settings, saved at once; the file's bytes.
std::string SavedCampaign() {
    CampaignModeRig rig;
    rig.StartCampaign(false);
    campaign::GeneratorDlcInput& panel = rig.Campaign()->GetChannel()->StagingInput();
    panel.rangeGear = 3;
    panel.splitterGear = 2;
    panel.pricePremium = 0.5;
    panel.pinnedReadouts[2] = 1;
    for (int i = 0; i < 10; ++i) {
        rig.app.SendInput(false);
        rig.Step(1.0 / 60.0);
        rig.Pump();
    }
    rig.app.Save(true, false);
    return ReadFile(rig.CloudFile(GeneratorDlc::kSaveFileName));
}

TEST(GeneratorDlc, RectanglesOfTheLayout) {
    CampaignModeRig rig;
    rig.StartCampaign(false);
    GeneratorDlc* mode = rig.Campaign();
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->GetId(), 1);
    EXPECT_FALSE(mode->demonModeAllowed);
    const Bounds view = mode->GetViewRect();
    EXPECT_FLOAT_EQ(view.x0, -0.12277774f);
    EXPECT_FLOAT_EQ(view.x1, 0.37499994f);
    EXPECT_NEAR(view.y0, -0.04f - 0.14f * 0.97f, 1e-6);
    EXPECT_NEAR(view.y1, -0.04f + 0.14f * 0.97f, 1e-6);
    const Bounds sub = mode->GetSubViewRect();
    EXPECT_FLOAT_EQ(sub.x0, -0.12277774f);
    EXPECT_NEAR(sub.x1, -0.12277774f + 0.49777768f / 3.0f, 1e-6);
    EXPECT_NEAR(sub.y0, 0.1f - 2.0f * 0.28f / 3.0f, 1e-6);
    EXPECT_FLOAT_EQ(sub.y1, 0.099999994f);
    EXPECT_FLOAT_EQ(mode->GetCameraPosition()[0], 0.1261111f);
    EXPECT_FLOAT_EQ(mode->GetCameraPosition()[1], -0.04f);
}

TEST(GeneratorDlc, SavingNowWritesAtOnceAndOtherwiseGoesThroughTheQueue) {
    CampaignModeRig rig;
    rig.StartCampaign(false);
    GeneratorDlc* mode = rig.Campaign();
    const std::string file = rig.CloudFile(GeneratorDlc::kSaveFileName);

    auto queued = std::make_unique<Serializer>();
    queued->BeginWrite(GeneratorDlc::kModeId, Serializer::kCurrentVersion);
    mode->Serialize(*queued);
    mode->Save(std::move(queued), false);
    EXPECT_EQ(rig.app.saveManager->QueuedCount(), 1u);
    EXPECT_FALSE(std::filesystem::exists(file)) << "nothing written before the queue runs";

    auto now = std::make_unique<Serializer>();
    now->BeginWrite(GeneratorDlc::kModeId, Serializer::kCurrentVersion);
    mode->Serialize(*now);
    mode->Save(std::move(now), true);
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(rig.app.saveManager->QueuedCount(), 1u);
}

TEST(GeneratorDlc, WithoutASaveTheCampaignStartsFresh) {
    CampaignModeRig rig;
    rig.StartCampaign(true);
    GeneratorDlc* mode = rig.Campaign();
    ASSERT_NE(mode, nullptr);
    EXPECT_TRUE(rig.app.saveManager->TakeNotices().empty());
    const GeneratorDlcSimulation& simulation = *mode->GetSimulation();
    EXPECT_EQ(simulation.difficulty, GeneratorDlcSimulation::kDifficultyUnchosen);
    EXPECT_EQ(simulation.tripped, 1);
    EXPECT_EQ(simulation.neverPowered, 1);
    EXPECT_EQ(simulation.engine, mode->GetEngine());
    EXPECT_EQ(mode->GetChannel()->StagingInput().rangeGear, 0);
    EXPECT_TRUE(mode->IsUnstepped());
    ASSERT_NE(mode->GetEngineScene(), nullptr);
    // The campaign's engine scene: the burner's heat mark and power, the sediment read-outs, no over-speed warning,
    // and no boiler repair held with R (the part viewer repairs the boiler).
    const SteamEngineVisualization* scene = mode->GetEngineScene();
    EXPECT_TRUE(scene->HeatIndicatorShown);
    EXPECT_TRUE(scene->SedimentReadoutsShown);
    EXPECT_FALSE(scene->MortalityRevealAllowed);
    EXPECT_FALSE(scene->KeyRepairEnabled);
}

TEST(GeneratorDlc, ASavedCampaignComesBackPausedWithTheInterfaceAsItWasLeft) {
    const std::string saved = SavedCampaign();
    ASSERT_FALSE(saved.empty());
    CampaignModeRig rig;
    WriteFile(rig.CloudFile(GeneratorDlc::kSaveFileName), saved);
    rig.StartCampaign(true);
    GeneratorDlc* mode = rig.Campaign();
    ASSERT_NE(mode, nullptr);
    EXPECT_TRUE(mode->IsPaused());
    const campaign::GeneratorDlcInput& staging = mode->GetChannel()->StagingInput();
    EXPECT_EQ(staging.rangeGear, 3);
    EXPECT_EQ(staging.splitterGear, 2);
    EXPECT_EQ(staging.pricePremium, 0.5);
    EXPECT_EQ(staging.pinnedReadouts[2], 1);
}

// A save cut short, and one from a newer version of the game (103, the version that also saved the engine's
// heat-loss coefficient and water reserve): neither is loaded, both are kept aside and reported.
TEST(GeneratorDlc, ADamagedOrNewerSaveIsKeptAsideAndTheCampaignStartsFresh) {
    const std::string saved = SavedCampaign();
    ASSERT_GT(saved.size(), 400u);
    ASSERT_EQ(saved[24], 102);
    std::string newer = saved;
    newer[24] = 103;
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"damaged", saved.substr(0, saved.size() / 3)}, // the header is intact; the sections are cut short
        {"newer", newer},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CampaignModeRig rig;
        const std::string file = rig.CloudFile(GeneratorDlc::kSaveFileName);
        WriteFile(file, c.bytes);

        rig.StartCampaign(true);
        GeneratorDlc* mode = rig.Campaign();
        ASSERT_NE(mode, nullptr);
        EXPECT_EQ(mode->GetSimulation()->difficulty, GeneratorDlcSimulation::kDifficultyUnchosen);
        EXPECT_EQ(mode->GetChannel()->StagingInput().rangeGear, 0) << "nothing half-read reaches the interface";
        EXPECT_EQ(mode->GetSimulation()->engine, mode->GetEngine()) << "the fresh extensions are wired together";
        const auto notices = rig.app.saveManager->TakeNotices();
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_NE(notices[0].find(GeneratorDlc::kSaveFileName), std::string::npos);

        // The refused bytes are beside the save, and the fresh campaign's save does not touch them.
        const std::string kept = rig.CloudFile(std::string(GeneratorDlc::kSaveFileName) + ".unreadable");
        EXPECT_EQ(ReadFile(kept), c.bytes);
        rig.app.Save(true, false);
        EXPECT_EQ(ReadFile(kept), c.bytes);
        EXPECT_NE(ReadFile(file), c.bytes);
    }
}

// A campaign at EXPERT with three upgrades installed, in the training and after it, saved as the close sequence
// writes it (version 102) and started again: the upgrades act on the engine, and the heat-loss coefficient and
// the water reserve, which the save does not hold, are as before the save before the first step.
TEST(GeneratorDlc, AnUpgradedCampaignSavesAtVersion102AndComesBackWithTheEngineAsItWas) {
    for (const bool training : {true, false}) {
        SCOPED_TRACE(training ? "training" : "after the training");
        std::string saved;
        EngineParameters before;
        double pumpPressure = 0.0;
        {
            CampaignModeRig rig;
            rig.StartCampaign(false);
            GeneratorDlcSimulation& sim = rig.Simulation();
            sim.difficulty = 3;
            sim.trainingActive = training ? 1 : 0;
            for (int32_t part : {campaign::kPartWater, campaign::kPartBoilerInsulation, campaign::kPartPistonSeal}) {
                sim.parts->parts[part].owned[2] = true;
                sim.parts->parts[part].installedLevel = 2;
                sim.parts->ApplyLevel(part, 2);
            }
            Varnholt& engine = *rig.Campaign()->GetEngine();
            engine.waterMoles *= 0.6; // a reserve taken from this boiler differs from a fresh one's
            for (int i = 0; i < 10; ++i) {
                rig.app.SendInput(false);
                rig.Step(1.0 / 60.0);
                rig.Pump();
            }
            before = engine.parameters;
            pumpPressure = engine.feedPump.maximumPressure;
            ASSERT_EQ(pumpPressure, 1378950.9579019158) << "the 200 psi pump reached the engine";
            ASSERT_EQ(before.boilerInsulation, 0.9);
            ASSERT_EQ(before.heatLossCoefficient, training ? 0.01 : 0.05);
            rig.app.Save(true, false);
            saved = ReadFile(rig.CloudFile(GeneratorDlc::kSaveFileName));
        }
        ASSERT_GT(saved.size(), 36u);
        EXPECT_EQ(saved.substr(24, 4), std::string("\x66\0\0\0", 4)) << "version 102";
        EXPECT_EQ(saved[28], GeneratorDlc::kModeId);

        CampaignModeRig rig;
        WriteFile(rig.CloudFile(GeneratorDlc::kSaveFileName), saved);
        rig.StartCampaign(true);
        ASSERT_NE(rig.Campaign(), nullptr);
        EXPECT_TRUE(rig.app.saveManager->TakeNotices().empty()) << "loaded, not refused";
        EXPECT_EQ(rig.Simulation().difficulty, 3);
        const Varnholt& engine = *rig.Campaign()->GetEngine();
        EXPECT_EQ(engine.feedPump.maximumPressure, pumpPressure);
        EXPECT_EQ(engine.parameters.boilerInsulation, before.boilerInsulation);
        EXPECT_EQ(engine.parameters.sealClearanceFactor, before.sealClearanceFactor);
        EXPECT_EQ(engine.parameters.sealWearRate, before.sealWearRate);
        EXPECT_EQ(engine.parameters.heatLossCoefficient, before.heatLossCoefficient);
        EXPECT_EQ(engine.parameters.waterReserve, before.waterReserve);
    }
}

TEST(GeneratorDlc, AFullCampaignInputQueueDropsOnlyTheCampaignInput) {
    CampaignModeRig rig;
    rig.StartCampaign(false);
    GeneratorDlc* mode = rig.Campaign();
    campaign::GeneratorDlcChannel& channel = *mode->GetChannel();
    // The simulation has stalled: the campaign's queue is full, the other two have room.
    uint64_t t = rig.app.host->GetSimulatedTime() + 1;
    while (channel.PublishInput(t)) {
        ++t;
    }
    const uint32_t campaignPending = channel.input.PendingCount();
    const uint32_t enginePending = mode->GetEngine()->inputChannel.PendingCount();
    const uint32_t controlsPending = mode->GetControls()->InputQueue().PendingCount();
    ASSERT_EQ(campaignPending, SnapshotQueue<campaign::GeneratorDlcInput>::kMaxPending);

    mode->PublishInput(t + 1);
    EXPECT_EQ(channel.input.PendingCount(), campaignPending);
    EXPECT_EQ(mode->GetEngine()->inputChannel.PendingCount(), enginePending + 1);
    EXPECT_EQ(mode->GetControls()->InputQueue().PendingCount(), controlsPending + 1);
}

} // namespace
} // namespace campaigntest
