// The control panel drawn through the game's shaders on a real window (run under xvfb-run), fed a made-up
// campaign: a day of demand with its forecast, a planned outage under way, a mixed approval meter with its
// details open, money, weather, letters, tasks and the calendar. The frame is kept as
// <build>/control_panel_display.png for a look; the test checks that the panel, the graph's line, the banner and
// the bars show where the layout put them, and that the funds row and bank icon keep their size. Skipped without a
// display.
#include "../app/object_test_support.h"
#include "../graphics/game_display_fixture.h"

#include "campaign/generator_dlc.h"
#include "campaign/generator_dlc_channel.h"
#include "campaign_ui/control_panel.h"
#include "campaign_ui/energy_graph.h"
#include "simulation/simulation_host.h"
#include "ui/text_label.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 1280; // px
constexpr int kHeight = 800;
constexpr float kViewWidth = 0.32f; // world units across the frame, centred on the origin
constexpr float kPanelWidth = 0.3f;
constexpr float kPanelHeight = 0.1f;
constexpr float kPanelY = -0.03f;
constexpr float kClear[3] = {0.2f, 0.2f, 0.22f};

class ControlPanelDisplayTest : public game_display::GameDisplayTest {
protected:
    void SetUp() override {
        OpenWithText(kWidth, kHeight, L"control panel display test");
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        app.textRenderer = AddTextRenderer(shaders.GetMainStageFlags());
        ASSERT_NO_FATAL_FAILURE(LoadGameArt());
        app.currentMode = &mode;
        app.paused = false;
        app.uiScale = kViewWidth / kWidth;
        app.cameraScale = kViewWidth / kWidth;
        app.host = std::make_unique<SimulationHost>();
        app.host->Initialize(nullptr);
        campaign.Bind(app.host.get(), &app);
    }
    void TearDown() override {
        app.currentMode = nullptr;
        GameDisplayTest::TearDown();
    }

    campaign::GeneratorDlcSnapshot& State() { return campaign.GetChannel()->state.InterpolatedRecord(); }

    // Pixel (RGBA) under a world point.
    const uint8_t* At(const std::vector<uint8_t>& pixels, float x, float y) const {
        const int column = static_cast<int>(kWidth / 2 + x / kViewWidth * kWidth);
        const int row = static_cast<int>(kHeight / 2 - y / kViewWidth * kWidth);
        return &pixels[4 * (static_cast<size_t>(row) * kWidth + column)];
    }
    // Calls visit(x, y) for each pixel inside a world rectangle that differs from `colour` by more than a little.
    template <class F>
    void ForEachInk(const std::vector<uint8_t>& pixels, const Bounds& r, const uint8_t* colour, F visit) const {
        for (float y = r.y0; y < r.y1; y += kViewWidth / kWidth) {
            for (float x = r.x0; x < r.x1; x += kViewWidth / kWidth) {
                const uint8_t* p = At(pixels, x, y);
                if (std::abs(p[0] - colour[0]) + std::abs(p[1] - colour[1]) + std::abs(p[2] - colour[2]) > 60) {
                    visit(x, y);
                }
            }
        }
    }
    // Such pixels counted.
    int InkIn(const std::vector<uint8_t>& pixels, const Bounds& r, const uint8_t* colour) const {
        int ink = 0;
        ForEachInk(pixels, r, colour, [&](float, float) { ++ink; });
        return ink;
    }
    // Their bounding box (world); inverted when there are none.
    Bounds InkBox(const std::vector<uint8_t>& pixels, const Bounds& r, const uint8_t* colour) const {
        Bounds box{r.x1, r.y1, r.x0, r.y0};
        ForEachInk(pixels, r, colour, [&](float x, float y) {
            box = {std::min(box.x0, x), std::min(box.y0, y), std::max(box.x1, x), std::max(box.y1, y)};
        });
        return box;
    }

    // The panel, attached to the campaign, sized, placed at (0, kPanelY) with funds shown, refreshed.
    campaign::ControlPanel* AddPanel() {
        auto* panel = new campaign::ControlPanel();
        app.AddObject(panel);
        panel->Initialize(&app);
        panel->Attach(&campaign);
        panel->SetSize(kPanelWidth, kPanelHeight);
        panel->transform.SetPosition({0.0f, kPanelY, 0.0f, 1.0f});
        panel->SetFundsImmediately(25400.75);
        app.ActivatePendingObjects();
        panel->Refresh();
        return panel;
    }

    apptest::PausableMode mode;
    campaign::GeneratorDlc campaign;
};

TEST_F(ControlPanelDisplayTest, PanelGraphBannerAndBarsShowWhereLaidOut) {
    campaign::GeneratorDlcSnapshot& s = State();
    campaign::CityState& town = s.city.state;
    for (size_t i = 0; i < town.demandHistory.size(); ++i) {
        town.demandHistory[i] = static_cast<float>(60000.0 + 25000.0 * std::sin(i * 6.2831853 / 4096.0 * 2.0));
    }
    town.population = 400.0;
    town.activePopulation = 300.0;
    town.clock = 27 * 86400.0 + 13.5 * 3600.0;
    town.mood = {};
    town.mood.priceMood = -0.4;
    town.mood.powerMood = 0.7;
    town.mood.townsfolkMood = 0.2;
    town.mood.approval = 0.35;
    s.city.hour = 13.5;
    s.city.demand = 71234.0;
    s.city.ambientTemperature = 285.0;
    s.city.cloudLevel = 0.2;
    s.marketPrice = 0.14 / 3600000.0;
    s.appliedPrice = 0.17 / 3600000.0;
    s.profit24h = 1234.5;
    s.profitChange = -12.5;
    s.averageCostPerJoule = 0.05 / 3600000.0;
    s.currentCostPerJoule = 0.06 / 3600000.0;
    s.gridConnected = true;
    s.outageInProgress = true;
    s.outageEndsIn = 72000.0;
    s.runOutForecast = 30000.0;
    s.letters = {campaign::Letter::Pack(512, 0, 2, 0, 3, 0)};
    s.tasks = {{"BUILD A HOUSE", 1, 1, 0, 0}, {"REACH 300 KW", 2, 0, 0, 0}};
    campaign.GetChannel()->StagingInput().pricePremium = 0.3;
    campaign.GetChannel()->StagingInput().approvalDetailsOpen = 1;

    campaign::ControlPanel* panel = AddPanel();
    const std::vector<uint8_t> pixels =
        DrawWorldFrames(30, 0.0f, 0.0f, kViewWidth, kClear, "control_panel_display.png");

    // The panel's background fills its rectangle, far from the clear colour.
    const uint8_t clear[3] = {static_cast<uint8_t>(kClear[0] * 255), static_cast<uint8_t>(kClear[1] * 255),
                              static_cast<uint8_t>(kClear[2] * 255)};
    const uint8_t* background = At(pixels, 0.0f, -0.075f);
    EXPECT_GT(InkIn(pixels, {-0.01f, -0.078f, 0.01f, -0.077f}, clear), 0);
    // The graph's line, the approval bars and the text leave ink on the background.
    const campaign::ControlPanel::Sections& sections = panel->GetSections();
    auto world = [&](const Bounds& b) { return Bounds{b.x0, b.y0 + kPanelY, b.x1, b.y1 + kPanelY}; };
    EXPECT_GT(InkIn(pixels, world(sections.graph), background), 200);
    EXPECT_GT(InkIn(pixels, world(sections.meter), background), 200);
    EXPECT_GT(InkIn(pixels, world(sections.finances), background), 200);
    // The outage banner above the panel's top edge.
    const Bounds banner{sections.energyDemand.x0, sections.energyDemand.y1 + 0.004f + kPanelY, sections.energyDemand.x1,
                        sections.energyDemand.y1 + 0.01f + kPanelY};
    EXPECT_GT(InkIn(pixels, banner, clear), 200);
}

// The finances are drawn in their section less 0.00325 at the bottom and the gap at the top: a title row of a sixth,
// then a block of three sixths whose top quarter is the funds row. The bank icon sits in a square of the row's height
// shrunk to 0.9, 0.8 of that tall, its three columns across 0.9 of its width (the roof's thin ends leave no ink); the
// figure starts 1.25 row heights and a margin in.
// The rows under the funds are spread over the rest of the area, but the funds row and its icon keep their size.
TEST_F(ControlPanelDisplayTest, FundsRowAndBankIconKeepTheirSize) {
    campaign::ControlPanel* panel = AddPanel();
    const std::vector<uint8_t> pixels = DrawWorldFrames(30, 0.0f, 0.0f, kViewWidth, kClear, "control_panel_funds.png");

    const Bounds& section = panel->GetSections().finances;
    const float height = section.Height() - 0.00325f - campaign::ControlPanel::kGap;
    const float blockTop = section.y1 - campaign::ControlPanel::kGap - height / 6 + kPanelY; // world
    const float row = height / 2 / 4;
    const float margin = campaign::ControlPanel::kMargin;

    TextLabel* funds = panel->GetValueLabel(campaign::ControlPanel::kFunds)->ChildLabel;
    const koMath::Vector at = funds->transform.LocalToWorld({0.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_NEAR(at.x, section.x0 + 1.25f * row + margin, 1e-5f);
    EXPECT_NEAR(at.y + funds->TextHeight / 2, blockTop - row / 2, 1e-5f);

    // The icon's ink, looked for from the block's top down past the row, left of the figure.
    const float pixel = kViewWidth / kWidth;
    const uint8_t* background = At(pixels, 0.0f, -0.075f);
    const Bounds icon =
        InkBox(pixels, {section.x0 + pixel, blockTop - 1.25f * row, at.x - pixel, blockTop}, background);
    ASSERT_LT(icon.x0, icon.x1) << "no bank icon";
    EXPECT_NEAR(icon.Width(), 0.9f * 0.9f * row, 2 * pixel);
    EXPECT_NEAR(icon.Height(), 0.8f * 0.9f * row, 2 * pixel);
    EXPECT_NEAR(icon.CenterX(), section.x0 + margin + row / 2, 2 * pixel);
    EXPECT_NEAR(icon.CenterY(), blockTop - row / 2, 2 * pixel);
}

} // namespace
