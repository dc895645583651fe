// The statistics card and the plot information panel drawn through the game's shaders on a real window (run under
// xvfb-run), with the campaign art and the game's font, fed made-up snapshots. Each frame is kept in the build
// folder for a look (<build>/stats_viewer_display.png, <build>/plot_information_display.png); the tests check that
// the card's panel, corners and texts show and that the panels' frames and texts land where they are laid out.
// Skipped without a display.
#include "../app/object_test_support.h"
#include "../graphics/game_display_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "campaign/generator_dlc_channel.h"
#include "campaign_ui/plot_information_panel.h"
#include "campaign_ui/stats_viewer.h"
#include "scene/static_object.h"
#include "ui/text_label.h"

namespace {

constexpr int kWidth = 1280; // px
constexpr int kHeight = 800;
constexpr float kViewWidth = 0.16f; // world units across the frame: 8,000 px per unit
constexpr float kPixelsPerUnit = kWidth / kViewWidth;
constexpr float kClear[3] = {0.2f, 0.22f, 0.25f};

class CampaignCardsDisplayTest : public game_display::GameDisplayTest {
protected:
    void SetUp() override {
        OpenWithGameArt(kWidth, kHeight, L"campaign cards display test");
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        ASSERT_NO_FATAL_FAILURE(LoadTextFont());
        app.textRenderer = AddTextRenderer(shaders.GetMainStageFlags());
        app.monoTextRenderer = app.textRenderer;
        app.uiTextRenderer = AddTextRenderer(shaders.GetUiStageFlags());
        app.uiScale = 1.0f / kPixelsPerUnit;
        app.currentMode = &mode;
        app.paused = false;
    }

    // Enough frames for the panels' fades to settle.
    std::vector<uint8_t> Draw(const char* png) { return DrawWorldFrames(40, 0.0f, 0.0f, kViewWidth, kClear, png); }

    // A world rectangle in px from the window's centre.
    static koMath::Vector Pixels(const Bounds& world) {
        return {world.x0 * kPixelsPerUnit, world.y0 * kPixelsPerUnit, world.x1 * kPixelsPerUnit,
                world.y1 * kPixelsPerUnit};
    }

    campaign::GeneratorDlcSnapshot& State() { return channel->state.InterpolatedRecord(); }

    apptest::PausableMode mode;
    std::unique_ptr<campaign::GeneratorDlcChannel> channel = std::make_unique<campaign::GeneratorDlcChannel>();
};

TEST_F(CampaignCardsDisplayTest, StatisticsCardShowsItsPanelCornersAndFilledSections) {
    campaign::StatisticsBlock& s = State().statistics;
    s.money = {-18250.75, -4300.0, -12000.0, -2600.0, 96412.5, 3500.0};
    s.energyServed = 4.1e12;
    s.fuelEnergy = 2.3e13;
    s.efficiency = 0.178261;
    s.feedWater = 1843.2;
    s.unplannedOutages = 4;
    s.unplannedOutageTime = 19800.0;
    s.plannedOutages = 2;
    s.plannedOutageTime = 43200.0;
    s.poweredTime = 1.52e6;
    State().city.state.clock = 1.6e6;

    const Bounds panel{-0.04f, -0.042f, 0.04f, 0.042f}; // about the size of the city map it covers
    auto* viewer = new campaign::wvdlc::StatsViewer();
    app.AddObject(viewer);
    viewer->Initialize(&app);
    viewer->Bind(nullptr, channel.get());
    viewer->SetPanel(panel);
    viewer->SetHidden(false);
    for (StaticObject* corner : viewer->frame.corners) {
        EXPECT_NE(corner->Model, nullptr) << "PostcardFrame";
    }
    EXPECT_NE(viewer->frame.closeIcon->Model, nullptr) << "IconTaskFailedInverted";

    const std::vector<uint8_t> pixels = Draw("stats_viewer_display.png");
    if (HasFailure()) {
        return;
    }
    EXPECT_EQ(viewer->valueLabels[2]->ChildLabel->Text, "$99,912.50");
    // The light palette's panel colour is a deep blue, brighter than the dark grey clear colour; its texts are near
    // white.
    const Bounds inner = campaign::CardFrame::ContentRect(panel);
    auto fill = [&](const Bounds& world) { return LitShare(pixels, Pixels(world), 90); };
    auto ink = [&](const Bounds& world) { return LitShare(pixels, Pixels(world), 220); };
    EXPECT_GT(fill({-0.005f, -0.0415f, 0.005f, -0.0385f}), 0.9) << "panel fill along the bottom margin";
    EXPECT_LT(fill({-0.075f, -0.03f, -0.045f, 0.03f}), 0.05) << "clear beside the card";
    EXPECT_GT(ink({inner.x0, inner.y1 - 0.0035f, inner.x0 + 0.012f, inner.y1}), 0.05) << "the title";
    EXPECT_GT(ink({inner.x1 - 0.012f, inner.y0, inner.x1, inner.y1 - 0.006f}), 0.02) << "the values";
    EXPECT_GT(ink({inner.x0, inner.y0, inner.x0 + 0.012f, inner.y1 - 0.006f}), 0.02) << "the names";
}

TEST_F(CampaignCardsDisplayTest, PlotPanelShowsTheCityWithItsOutageRowAndAPlotWithItsCost) {
    State().city.population = 1480.0;
    State().city.capacity = 2250.0;
    State().city.consumptionRatio = 0.64;
    State().city.buildingCost = 1300.0;
    State().storyFlag = true;
    State().canScheduleOutage = true;

    auto* scene = new GameObject();
    app.AddObject(scene);
    scene->Initialize(&app);
    const Bounds rect{-0.05f, -0.01f, 0.05f, 0.01f};
    campaign::PlotInformation* panels[2] = {};
    for (int i = 0; i < 2; ++i) {
        panels[i] = scene->AddChild<campaign::PlotInformation>();
        panels[i]->Attach(&State().city, nullptr, channel.get());
        panels[i]->SetBounds(rect);
        panels[i]->transform.SetPosition({0.0f, i == 0 ? 0.02f : -0.025f, 0.0f, 1.0f});
    }
    campaign::Plot building;
    building.coordinate = campaign::PackCoordinate(1, -2);
    building.kind = 262;
    building.level = 1;
    building.population = 50.0;
    building.acceptedPrice = 8.0e-8;
    panels[1]->SetPlot(building);
    panels[1]->BuildText();

    const std::vector<uint8_t> pixels = Draw("plot_information_display.png");
    if (HasFailure()) {
        return;
    }
    EXPECT_EQ(panels[1]->body->Text.substr(0, 12), "COFFEE SHOP\n");
    EXPECT_EQ(panels[1]->costCaption->Text, "DEMOLITION COST");
    // The light palette's near-white ink on the dark clear colour.
    auto ink = [&](const Bounds& world) { return LitShare(pixels, Pixels(world), 200); };
    EXPECT_GT(ink({-0.048f, 0.026f, -0.02f, 0.029f}), 0.02) << "the city title";
    EXPECT_GT(ink({0.02f, 0.01f, 0.048f, 0.013f}), 0.0) << "the outage button's caption";
    EXPECT_GT(ink({-0.048f, -0.019f, -0.02f, -0.016f}), 0.02) << "the plot title";
    EXPECT_GT(ink({0.02f, -0.021f, 0.048f, -0.017f}), 0.02) << "the cost caption and value";
}

} // namespace
