// The campaign mode on a headless application: its rectangles, saving at once or through the queue, a first
// start without a save, a damaged save kept aside for a fresh campaign, the interface's settings coming back
// from a save, and a stalled campaign input queue holding back only the campaign's own input.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "app/save_manager.h"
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

TEST(GeneratorDlc, ADamagedSaveIsKeptAsideAndTheCampaignStartsFresh) {
    const std::string saved = SavedCampaign();
    ASSERT_GT(saved.size(), 400u);
    CampaignModeRig rig;
    const std::string file = rig.CloudFile(GeneratorDlc::kSaveFileName);
    // The header is intact; the campaign's sections are cut short.
    const std::string damaged = saved.substr(0, saved.size() / 3);
    WriteFile(file, damaged);

    rig.StartCampaign(true);
    GeneratorDlc* mode = rig.Campaign();
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->GetSimulation()->difficulty, GeneratorDlcSimulation::kDifficultyUnchosen);
    EXPECT_EQ(mode->GetChannel()->StagingInput().rangeGear, 0) << "nothing half-read reaches the interface";
    EXPECT_EQ(mode->GetSimulation()->engine, mode->GetEngine()) << "the fresh extensions are wired together";
    const auto notices = rig.app.saveManager->TakeNotices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find(GeneratorDlc::kSaveFileName), std::string::npos);

    // The damaged bytes are beside the save, and the fresh campaign's save does not touch them.
    const std::string kept = rig.CloudFile(std::string(GeneratorDlc::kSaveFileName) + ".unreadable");
    EXPECT_EQ(ReadFile(kept), damaged);
    rig.app.Save(true, false);
    EXPECT_EQ(ReadFile(kept), damaged);
    EXPECT_NE(ReadFile(file), damaged);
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
