// The energy graph without a display: the grid-step ladder and the axis bounds, the snap when first shown
// against the easing afterwards, the grid lines' fade between steps, and the inertia bracket's label fade.
#include "campaign_ui/energy_graph.h"

#include "campaign_viewer_rig.h"
#include "scene/graph.h"
#include "ui/text_label.h"

#include <gtest/gtest.h>

namespace {

using campaign::EnergyGraph;

TEST(EnergyGraphScale, StepLadderChoice) {
    const struct {
        double range;
        int32_t present;
        bool snap;
        int32_t chosen;
    } cases[] = {
        {0.0, 0, true, 0},                           // too few lines, already the finest step
        {1e6, 0, true, 4},                           // 102 lines: the first step with fewer than 7.5, 200 kW
        {1e6, 0, false, 4},                          // easing may coarsen
        {1e6, 4, false, EnergyGraph::kNoStepChange}, // 7 lines: fine as it is
        {1e6, 6, false, 4},                          // 3 lines: the finest step below with fewer than 7.5
        {1e5, 9, false, 1},
        {8e6, 9, false, 7},
        {5e4, 0, true, EnergyGraph::kNoStepChange}, // 7 lines when snapping: kept
        {1e6, 9, true, 4},                          // snapping moves either way
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.range << " from " << c.present << (c.snap ? " snap" : ""));
        EXPECT_EQ(EnergyGraph::ChooseStep(c.range, c.present, c.snap), c.chosen);
    }
}

TEST(EnergyGraphScale, AxisBoundsAndGridVisibility) {
    // Constant demand still spans the margin plus a whole step.
    double low = 0.0;
    double high = 0.0;
    EnergyGraph::AxisBounds(123000.0, 123000.0, 10000.0, &low, &high);
    EXPECT_DOUBLE_EQ(low, 105000.0);
    EXPECT_DOUBLE_EQ(high, 135000.0);
    EnergyGraph::AxisBounds(0.0, 0.0, 50000.0, &low, &high);
    EXPECT_DOUBLE_EQ(low, -25000.0);
    EXPECT_DOUBLE_EQ(high, 75000.0);

    const struct {
        int64_t value;
        float index;
        float visibility;
    } grid[] = {{20000, 1.0f, 1.0f},   {10000, 1.0f, 0.0f},   {10000, 0.5f, 0.5f},
                {1000000, 6.0f, 1.0f}, {30000, 0.25f, 0.75f}, {500000, 3.5f, 0.5f}};
    for (const auto& g : grid) {
        SCOPED_TRACE(testing::Message() << g.value << " at " << g.index);
        EXPECT_FLOAT_EQ(EnergyGraph::GridVisibility(g.value, g.index), g.visibility);
    }
}

struct EnergyGraphTest : ::testing::Test {
    EnergyGraphTest() {
        graph = rig.Create<EnergyGraph>();
        graph->SetChannel(rig.campaign.GetChannel());
        graph->SetSize(0.1f, 0.03f);
        campaign::CityState& town = rig.State().city.state;
        town.population = 0.0;
        town.activePopulation = 0.0;
        SetHistory(50000.0f);
    }
    void SetHistory(float watts) { rig.State().city.state.demandHistory.fill(watts); }

    campaigntest::CampaignViewerRig rig;
    EnergyGraph* graph = nullptr;
};

TEST_F(EnergyGraphTest, SnapsWhenShownThenEases) {
    graph->Snap();
    EXPECT_EQ(graph->GetAxisMax().value, graph->GetAxisMax().target);
    EXPECT_EQ(graph->GetAxisMin().value, graph->GetAxisMin().target);
    EXPECT_GE(graph->GetAxisMax().value, 55000.0f);
    EXPECT_EQ(graph->GetDemandLine()->GetCount(), 100u);
    EXPECT_EQ(graph->GetPotentialLine()->GetCount(), 50u);

    SetHistory(5e6f);
    rig.Step();
    const float first = graph->GetAxisMax().value;
    EXPECT_LT(first, 1e6f); // one frame of easing, not a jump
    rig.Step(60 * 60);
    EXPECT_NEAR(graph->GetAxisMax().value, graph->GetAxisMax().target, 0.01f * graph->GetAxisMax().target);
    EXPECT_GE(graph->GetAxisMax().target, 5005000.0f);
    const int32_t step = static_cast<int32_t>(graph->GetStepIndex().target);
    const double lines = graph->GetAxisMax().target / EnergyGraph::kStepLadder[step] + 2.0;
    EXPECT_LT(lines, 9.5);
    EXPECT_GT(lines, 5.5);
}

TEST_F(EnergyGraphTest, InertiaLabelFadesInNearOneHourAndTheBracketSaturates) {
    const struct {
        double runOut; // game s
        float opacity;
        float inertia;
    } cases[] = {{0.0, 0.0f, 0.0f},       {3420.0, 0.0f, 3420.0f}, {3510.0, 0.5f, 3510.0f},
                 {3600.0, 1.0f, 3600.0f}, {-50.0, 0.0f, 0.0f},     {200000.0, 1.0f, 86400.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.runOut);
        rig.State().runOutForecast = c.runOut;
        graph->Snap();
        EXPECT_NEAR(graph->GetInertiaLabel()->Opacity, c.opacity, 1e-3f);
        EXPECT_FLOAT_EQ(graph->GetInertiaTime().value, c.inertia);
    }
}

} // namespace
