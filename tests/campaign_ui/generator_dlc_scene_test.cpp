// The campaign scene inside the campaign mode on a headless application: the gear sticks and pins written into
// the input record only while the game runs (the drive keeps following the snapshot while paused), the scene
// brought to a loaded state at once (sticks in their saved gates, pins, the balance, and no money in flight
// landing on it later), the needles and the logo, and the simulation's money transfers flying to the balance.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "../campaign/campaign_mode_rig.h"
#include "../scene/generator_brake_labels.h"
#include "campaign/generator_dlc_channel.h"
#include "campaign_ui/generator_dlc_visualization.h"
#include "generator/gear_shift.h"
#include "graphics/particle_engine.h"
#include "scene/onion_skin.h"
#include "scene/static_object.h"
#include "scene/steam_engine_visualization.h"
#include "ui/radial_slider.h"
#include "ui/readout.h"
#include "ui/text_label.h"

namespace campaigntest {
namespace {

using campaign::CampaignSceneRequests;
using campaign::GeneratorDlcInput;
using campaign::GeneratorDlcSnapshot;
using campaign::GeneratorDlcVisualization;

constexpr float kFrame = 1.0f / 60.0f;
constexpr double kDegree = std::numbers::pi / 180.0;

class CampaignScene : public ::testing::Test {
protected:
    void SetUp() override {
        rig.StartCampaign(false);
        ASSERT_NE(rig.Campaign(), nullptr);
        scene = rig.Campaign()->GetCampaignScene();
        ASSERT_NE(scene, nullptr);
        rig.app.paused = false; // a campaign comes up paused
        Frame();
    }
    // The frame loop's object passes (the records are left as the test writes them).
    void Frame(float dt = kFrame) {
        rig.app.ActivatePendingObjects();
        rig.app.RemoveDeletedObjects();
        rig.app.UpdateObjects(dt);
        rig.app.ProcessObjects(dt);
    }
    GeneratorDlcSnapshot& Shown() { return rig.Campaign()->GetChannel()->state.InterpolatedRecord(); }
    GeneratorDlcInput& Input() { return rig.Campaign()->GetChannel()->StagingInput(); }

    CampaignModeRig rig;
    GeneratorDlcVisualization* scene = nullptr;
};

TEST_F(CampaignScene, SticksAndPinsReachTheInputOnlyWhileTheGameRunsWhileTheDriveFollowsAlways) {
    scene->gearStick->PlaceStick(3, 1.0);
    scene->splitterStick->PlaceStick(2, 1.0);
    scene->multiplierReadout->Pinned = true;
    Frame();
    EXPECT_EQ(Input().rangeGear, 3);
    EXPECT_NEAR(Input().rangeEngagement, 1.0, 1e-3);
    EXPECT_EQ(Input().splitterGear, 2);
    EXPECT_NEAR(Input().splitterEngagement, 1.0, 1e-3);
    EXPECT_EQ(Input().pinnedReadouts[0], 0);
    EXPECT_EQ(Input().pinnedReadouts[1], 1);
    EXPECT_EQ(Input().pinnedReadouts[2], 0);

    rig.app.paused = true;
    scene->gearStick->PlaceStick(5, 1.0);
    scene->converterReadout->Pinned = true;
    Shown().crankPose.angle = 1.0;
    Shown().generator.rotorAngle = 2.0;
    Frame();
    EXPECT_EQ(Input().rangeGear, 3) << "no input writes while paused";
    EXPECT_EQ(Input().pinnedReadouts[2], 0);
    EXPECT_NEAR(scene->bigPulley->transform.angleZ, 1.0, 1e-6) << "the drive follows the snapshot";
    EXPECT_NEAR(scene->outputPulley->transform.angleZ, 2.0, 1e-6);
    EXPECT_NEAR(scene->inputPulley->transform.angleZ, 0.0175 / 0.0085, 1e-5);

    rig.app.paused = false;
    Frame();
    EXPECT_EQ(Input().rangeGear, 5);
    EXPECT_EQ(Input().pinnedReadouts[2], 1);
}

TEST_F(CampaignScene, SyncPutsEachStickIntoOneOfItsOwnGates) {
    const struct {
        int32_t range;
        int32_t splitter;
        double engagement;
        int expectedRange;
        int expectedSplitter;
    } cases[] = {
        {3, 2, 1.0, 3, 2},  {6, 4, 0.8, 6, 4}, {6, 6, 1.0, 6, 4}, // a splitter gear past its four gates
        {9, -2, 1.0, 6, 1}, {0, 0, 0.0, 0, 0},                    // fresh: both in neutral
    };
    for (const auto& c : cases) {
        Input().rangeGear = c.range;
        Input().rangeEngagement = c.engagement;
        Input().splitterGear = c.splitter;
        Input().splitterEngagement = c.engagement;
        scene->SyncFromState();
        if (c.expectedRange == 0) {
            EXPECT_LT(scene->gearStick->GetEngagement(), 0.1);
            EXPECT_LT(scene->splitterStick->GetEngagement(), 0.1);
            continue;
        }
        EXPECT_EQ(scene->gearStick->GetGear(), c.expectedRange) << c.range;
        EXPECT_EQ(scene->splitterStick->GetGear(), c.expectedSplitter) << c.splitter;
        EXPECT_NEAR(scene->splitterStick->GetEngagement(), c.engagement, 1e-6) << c.splitter;
    }
}

TEST_F(CampaignScene, SyncShowsTheBalanceAndPinsAndNoMoneyInFlightLandsLater) {
    Shown().city.balance = 1234.0;
    scene->particles->Transfer({0.0f, 0.0f, 0.0f, 1.0f}, scene->GetMoneyAnchor(), 500.0, 0, false);
    rig.Campaign()->ShowLetterReward(300.0);
    Input().pinnedReadouts = {1, 0, 1};
    scene->SyncFromState();
    EXPECT_EQ(scene->GetDisplayedFunds(), 1234.0);
    EXPECT_TRUE(scene->speedReadout->Pinned);
    EXPECT_FALSE(scene->multiplierReadout->Pinned);
    EXPECT_TRUE(scene->converterReadout->Pinned);
    for (int i = 0; i < 6 * 60; ++i) {
        Frame();
    }
    EXPECT_EQ(scene->GetDisplayedFunds(), 1234.0) << "money of the state before the sync never lands";
}

TEST_F(CampaignScene, MoneyTransfersFlyToTheBalanceAndLand) {
    rig.Campaign()->ShowConstructionPayment(120.0, campaign::PackCoordinate(5, 5));
    rig.Campaign()->ShowFuelBill(-40.0);
    const double before = scene->GetDisplayedFunds();
    Frame();
    EXPECT_TRUE(rig.Campaign()->GetSceneRequests().moneyTransfers.empty()) << "taken by the scene";
    EXPECT_FALSE(scene->particles->transfers.empty());
    for (int i = 0; i < 6 * 60; ++i) {
        Frame();
    }
    EXPECT_NEAR(scene->GetDisplayedFunds(), before + 80.0, 1e-9);
}

TEST_F(CampaignScene, NeedlesAndLogoJumpOnSyncAndThenFollow) {
    const double rpm = 0.104719755;
    const struct {
        double generatorSpeed; // rad/s
        double limitHz;
        double speedAngle; // degrees
        double limitAngle;
    } cases[] = {
        {0.0, 0.0, 220.0, 220.0},
        {600.0 * rpm, 60.0, 90.0, 90.0},
        {2000.0 * rpm, 300.0, -40.0, -40.0}, // past the scale: pinned at the end
    };
    for (const auto& c : cases) {
        Shown().generatorSpeed = c.generatorSpeed;
        Shown().converter.limitFrequency = c.limitHz;
        scene->SyncFromState();
        EXPECT_NEAR(scene->speedNeedle->transform.angleZ, c.speedAngle * kDegree, 1e-4) << c.generatorSpeed;
        EXPECT_NEAR(scene->limitNeedle->transform.angleZ, c.limitAngle * kDegree, 1e-4) << c.limitHz;
    }

    Shown().difficulty = 4;
    scene->SyncFromState();
    EXPECT_EQ(scene->logoOpacity.value, 0.0f) << "no logo before a difficulty is chosen";
    Shown().difficulty = 2;
    for (int i = 0; i < 30; ++i) {
        Frame();
    }
    EXPECT_NEAR(scene->logoOpacity.value, 1.0 - std::exp(-1.0), 0.03) << "fades in over about half a second";
    scene->SyncFromState();
    EXPECT_EQ(scene->logoOpacity.value, 1.0f);
}

TEST_F(CampaignScene, TransmissionReadsNeutralUntilBothCouplingsEngage) {
    GeneratorSnapshot& g = Shown().generator;
    g.gearIndex = 6;
    g.transmissionRatio = 3.57;
    g.rangeRatio = 0.4857;
    g.splitterStep = 1.35;
    g.rangeEngagement = 1.0;
    g.splitterEngagement = 0.5;
    scene->SyncFromState();
    EXPECT_EQ(scene->transmissionReadout->DisplayedValue, "GEAR 7 1:3.6");
    EXPECT_EQ(scene->transmissionReadout->DisplayedSecondValue, "SPLITTER: 1:1.35 CLUTCH 50%\nRANGE: 1:0.49");
    g.splitterEngagement = 0.2;
    scene->SyncFromState();
    EXPECT_EQ(scene->transmissionReadout->DisplayedValue, "NEUTRAL");
    EXPECT_EQ(scene->transmissionReadout->DisplayedSecondValue, "SPLITTER NEUTRAL\nRANGE: 1:0.49");
}

// The campaign moves the labels of DRAIN, BRAKE and BRAKE STOP, and they stay where it put them frame after frame:
// the two brakes' to the right of their controls, one above the other, in text twice the usual height; DRAIN's in the
// size of every other control's label, so that the WATER FILTER read-out below it stays clear.
TEST_F(CampaignScene, MovedControlLabelsStayWhereTheCampaignPutsThem) {
    SteamEngineVisualization* engine = rig.Campaign()->GetEngineScene();
    ASSERT_NE(engine, nullptr);
    for (int i = 0; i < 5; ++i) {
        Frame();
    }
    ExpectGeneratorBrakeLabels(*engine);
    const RadialSlider* drain = engine->GetDrainControl();
    ASSERT_NE(drain, nullptr);
    const koMath::Vector axis = drain->ValueLabel->transform.LocalToWorld({1.0f, 0.0f, 0.0f, 0.0f});
    const koMath::Vector usualAxis = engine->Throttle->ValueLabel->transform.LocalToWorld({1.0f, 0.0f, 0.0f, 0.0f});
    EXPECT_FLOAT_EQ(drain->ValueLabel->TextHeight * std::hypot(axis.x, axis.y),
                    engine->Throttle->ValueLabel->TextHeight * std::hypot(usualAxis.x, usualAxis.y));
}

// The campaign's boiler is repaired from the part viewer, with its checklist: while the campaign runs, BOILER HEALTH
// takes no R hold and shows no hint for one.
TEST_F(CampaignScene, BoilerHealthOffersNoRepairHold) {
    rig.Campaign()->SetPaused(false);
    ASSERT_FALSE(rig.app.IsModePaused());
    SteamEngineVisualization* engine = rig.Campaign()->GetEngineScene();
    ASSERT_NE(engine, nullptr);
    Frame();
    Frame();
    EXPECT_FALSE(engine->HealthReadout->HoldToReset);
    EXPECT_EQ(engine->HealthReadout->HintLabel->Text, "");
}

} // namespace
} // namespace campaigntest
