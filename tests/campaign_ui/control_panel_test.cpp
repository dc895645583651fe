// The control panel without a display: the price premium's clamp and its blocked states, the approval details
// toggle and its saved flag, the outage banner's text and progress, the refused-transaction blink, rectangles
// at degenerate sizes, and the value labels' refresh periods against a forced refresh.
#include "control_panel_rig.h"

#include "campaign_ui/energy_graph.h"
#include "ui/button.h"
#include "ui/slider.h"
#include "ui/text_label.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using campaign::ControlPanel;
using campaigntest::ControlPanelRig;

struct ControlPanelTest : ::testing::Test {
    ControlPanelRig rig;
    ControlPanel& panel = *rig.panel;

    // The slider's knob put where a drag would leave it (normalised, may overshoot while dragged).
    void DragKnobTo(float position) { panel.GetPriceSlider()->KnobSpring.target = position; }
    void ClickApproval() {
        panel.GetApprovalToggle()->Clicked = true;
        rig.Step();
    }
};

TEST_F(ControlPanelTest, PremiumStaysInRangeAndIsHeldWhileThePriceIsBlocked) {
    // A drag past either end still writes a premium of -1..1.
    DragKnobTo(-0.4f);
    rig.Step(3); // the read-out follows the premium a frame later, on its 1/60 s period
    EXPECT_DOUBLE_EQ(rig.Input().pricePremium, -1.0);
    EXPECT_EQ(panel.GetValueText(ControlPanel::kPremium), "-$0.1000");
    DragKnobTo(1.3f);
    rig.Step();
    EXPECT_DOUBLE_EQ(rig.Input().pricePremium, 1.0);

    // Interaction states that refuse input put the knob back on the stored premium; those that take it follow.
    const struct {
        int32_t access;
        bool modePaused;
        bool follows;
    } cases[] = {{0, false, true},  {1, false, true},  {8, false, true}, {3, false, false},
                 {6, false, false}, {9, false, false}, {0, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "access " << c.access << " paused " << c.modePaused);
        rig.Input().pricePremium = 0.3;
        rig.State().priceAccess = c.access;
        rig.SetModePaused(c.modePaused);
        DragKnobTo(0.9f); // 0.8 as a premium
        rig.Step();
        EXPECT_NEAR(rig.Input().pricePremium, c.follows ? 0.8 : 0.3, 1e-6);
        EXPECT_NEAR(panel.GetPriceSlider()->KnobSpring.target, c.follows ? 0.9 : 0.65, 1e-6);
    }
}

TEST(ControlPanelAttach, AFrameBeforeTheFirstRefreshKeepsTheStoredPremium) {
    campaigntest::CampaignViewerRig rig;
    rig.campaign.GetChannel()->StagingInput().pricePremium = 0.6;
    auto* panel = rig.Create<ControlPanel>();
    panel->Attach(&rig.campaign);
    panel->SetSize(0.3f, 0.09f);
    rig.Step(3);
    EXPECT_NEAR(rig.campaign.GetChannel()->StagingInput().pricePremium, 0.6, 1e-6);
}

TEST_F(ControlPanelTest, ApprovalDetailsToggleAndSurviveASave) {
    EXPECT_EQ(panel.GetDetailsAmount(), 0.0f);
    ClickApproval();
    EXPECT_EQ(rig.Input().approvalDetailsOpen, 1);
    ASSERT_FALSE(rig.recorder.sounds.empty());
    EXPECT_EQ(rig.recorder.sounds.back().group, 2);
    rig.Step(60);
    EXPECT_NEAR(panel.GetDetailsAmount(), 1.0f, 0.01f);

    // A loaded campaign opens the details at once.
    const campaign::GeneratorDlcInput loaded = campaigntest::SavedAndLoaded(rig.Input());
    EXPECT_EQ(loaded.approvalDetailsOpen, 1);
    ControlPanelRig other;
    other.Input() = loaded;
    other.panel->Refresh();
    EXPECT_EQ(other.panel->GetDetailsAmount(), 1.0f);

    // The second click returns to the compact meter.
    ClickApproval();
    EXPECT_EQ(rig.Input().approvalDetailsOpen, 0);
    rig.Step(60);
    EXPECT_NEAR(panel.GetDetailsAmount(), 0.0f, 0.01f);
}

TEST_F(ControlPanelTest, OutageBannerTextAndProgress) {
    const struct {
        bool outage;
        bool inProgress;
        bool tripped;
        double endsIn; // game s
        const char* text;
        float progress;
    } cases[] = {
        {true, false, true, 0.0, "POWER OUTAGE!", 1.0f},
        {false, true, false, 72000.0, "PLANNED OUTAGE IN PROGRESS", 20.0f / 32.0f},
        {false, true, true, 36000.0, "RESTORE POWER!", 10.0f / 32.0f},
        {false, true, false, 36000.0, "PLANNED OUTAGE ENDING SOON!", 10.0f / 32.0f},
        {false, true, false, 200000.0, "PLANNED OUTAGE IN PROGRESS", 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        campaign::GeneratorDlcSnapshot& s = rig.State();
        s.outage = c.outage;
        s.outageInProgress = c.inProgress;
        s.tripped = c.tripped;
        s.outageEndsIn = c.endsIn;
        rig.Step(60);
        EXPECT_EQ(panel.GetValueText(ControlPanel::kAlert), c.text);
        EXPECT_NEAR(panel.GetAlertProgress(), c.progress, 1e-6f);
        EXPECT_NEAR(panel.GetAlertAmount(), 1.0f, 0.01f);
    }

    // The alert over: the banner fades out keeping its last text.
    rig.State().outage = false;
    rig.State().outageInProgress = false;
    rig.State().tripped = false;
    rig.Step(12); // 0.2 s, one time constant
    EXPECT_NEAR(panel.GetAlertAmount(), std::exp(-1.0f), 0.05f);
    EXPECT_EQ(panel.GetValueText(ControlPanel::kAlert), "PLANNED OUTAGE IN PROGRESS");
    EXPECT_EQ(panel.GetAlertProgress(), 0.0f);
}

TEST_F(ControlPanelTest, RefusedTransactionBlinksTheFundsFourTimes) {
    rig.campaign.GetSceneRequests().panelBlink = true;
    rig.Step();
    EXPECT_FALSE(rig.campaign.GetSceneRequests().panelBlink); // taken
    EXPECT_GT(panel.GetBlinker().pulsesLeft, 0);
    float brightest = 0.0f;
    for (int i = 0; i < 60; ++i) {
        rig.Step();
        brightest = std::max(brightest, panel.GetBlinker().output.value);
    }
    EXPECT_EQ(panel.GetBlinker().pulsesLeft, 0); // four pulses at 10 Hz are over within a second
    EXPECT_GT(brightest, 0.5f);
    rig.Step(60);
    EXPECT_LT(panel.GetBlinker().output.value, 0.01f);

    // Debt shows in the negative colour; the glide and bounce follow a new target.
    panel.SetFundsImmediately(-10.0);
    const koMath::Vector negative = rig.app.GetColor(7);
    EXPECT_EQ(panel.GetFundsColor().x, negative.x);
    panel.SetFundsTarget(500.0);
    rig.Step();
    EXPECT_GT(panel.GetShownFunds(), -10.0);
    EXPECT_LT(panel.GetShownFunds(), 500.0);
}

TEST_F(ControlPanelTest, DegenerateSizesKeepEveryRectangleInOrder) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float width, height;
    } sizes[] = {{0.0f, 0.0f}, {0.001f, 0.0005f}, {-0.2f, 0.1f}, {nan, 0.05f}, {0.3f, 0.0f}, {1e-6f, 0.2f}};
    auto ordered = [](const Bounds& b) { return b.x0 <= b.x1 && b.y0 <= b.y1; };
    for (const auto& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
        panel.SetSize(size.width, size.height);
        rig.Step();
        const ControlPanel::Sections& s = panel.GetSections();
        for (const Bounds* b : {&s.panel, &s.left, &s.middle, &s.right, &s.weather, &s.energyDemand, &s.finances,
                                &s.tabs, &s.controlStrip, &s.graph, &s.slider, &s.meter, &s.barArea, &s.bars[0],
                                &s.bars[1], &s.bars[2], &s.bars[3]}) {
            EXPECT_TRUE(ordered(*b)) << b->x0 << " " << b->y0 << " " << b->x1 << " " << b->y1;
        }
        EXPECT_GE(panel.GetEnergyGraph()->GetPlotRect().Width(), 0.0f);
        EXPECT_GE(panel.GetEnergyGraph()->GetPlotRect().Height(), 0.0f);
    }
}

TEST_F(ControlPanelTest, LabelsRefreshOnTheirPeriodsAndAllAtOnceWhenForced) {
    campaign::GeneratorDlcSnapshot& s = rig.State();
    s.city.ambientTemperature = 273.15;
    s.profit24h = 10.0;
    panel.Refresh();
    EXPECT_EQ(panel.GetValueText(ControlPanel::kTemperature), "0 \xB0"
                                                              "C / 32 \xB0"
                                                              "F");
    EXPECT_EQ(panel.GetValueText(ControlPanel::kProfit), "$10.00");

    // The profit follows within frames; the temperature waits for its one-second period.
    s.city.ambientTemperature = 300.0;
    s.profit24h = 12.5;
    rig.Step(3);
    EXPECT_EQ(panel.GetValueText(ControlPanel::kProfit), "$12.50");
    EXPECT_EQ(panel.GetValueText(ControlPanel::kTemperature), "0 \xB0"
                                                              "C / 32 \xB0"
                                                              "F");
    rig.Step(60);
    EXPECT_EQ(panel.GetValueText(ControlPanel::kTemperature), "27 \xB0"
                                                              "C / 80 \xB0"
                                                              "F");

    // Loading: everything is right at once, the springs included.
    s.city.ambientTemperature = 273.15;
    s.gridConnected = true;
    s.currentCostPerJoule = 12.0 / 3600000.0;
    s.profitChange = 0.0;
    s.city.state.mood.priceMood = 0.004;
    s.city.state.mood.powerMood = -0.006;
    s.city.state.mood.townsfolkMood = 0.5;
    rig.Input().pricePremium = 0.0004;
    panel.Refresh();
    EXPECT_EQ(panel.GetValueText(ControlPanel::kTemperature), "0 \xB0"
                                                              "C / 32 \xB0"
                                                              "F");
    EXPECT_EQ(panel.GetValueText(ControlPanel::kFuelCost), "> $10.0000");
    EXPECT_EQ(panel.GetValueText(ControlPanel::kProfitChange), "$0.00");
    EXPECT_EQ(panel.GetValueText(ControlPanel::kPremium), "$0.0000");
    EXPECT_EQ(panel.GetValueText(ControlPanel::kAffordability), "--");
    EXPECT_EQ(panel.GetValueText(ControlPanel::kReliability), "-1");
    EXPECT_EQ(panel.GetValueText(ControlPanel::kPopularity), "+50");

    // Without a grid connection the fuel cost glides to zero.
    s.gridConnected = false;
    rig.Step(600);
    EXPECT_EQ(panel.GetValueText(ControlPanel::kFuelCost), "$0.0000");
}

} // namespace
