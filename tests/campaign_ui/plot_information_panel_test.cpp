// The plot information panel on the interface harness: which label shows what for the city, a building and an
// undeveloped plot, the cost column's visibility, the half-second refresh, the outage row's caption, state and
// request, and the layout at any size.
#include "../ui/ui_harness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "campaign/generator_dlc_bridge.h"
#include "campaign/generator_dlc_channel.h"
#include "campaign_ui/plot_information_panel.h"
#include "simulation/simulation_host.h"
#include "ui/button.h"
#include "ui/label_button.h"
#include "ui/text_label.h"

namespace {

using campaign::Plot;
using campaign::PlotInformation;

// Drives a real panel inside the harness with no campaign running behind it. The fixture writes
// straight into the channel's snapshot record, which stands for the simulation's latest state,
// then steps frames or rebuilds the text, and the tests read the labels and the button back. In
// the other direction, a click on the button ends up as a message in the host's input queue, which
// the tests drain and count. Captions and button state follow the snapshot on the next frame,
// while text waits for the periodic refresh, so the number of steps before each check matters.
Plot MakePlot(int32_t x, int32_t y, int32_t kind, int16_t level, double population, double pricePerJoule) {
    Plot plot;
    plot.coordinate = campaign::PackCoordinate(x, y);
    plot.kind = kind;
    plot.level = level;
    plot.population = population;
    plot.acceptedPrice = pricePerJoule;
    return plot;
}

class PlotInformationTest : public ::testing::Test {
protected:
    // 0.1 x 0.02 world units above the origin; the outage button's centre lands on whole pixels.
    static constexpr Bounds kBounds{-0.05f, 0.0f, 0.05f, 0.02f};

    // The host must exist before any click, because requests are queued on its channel. The city's
    // figures are written before the first step so that the first text already shows them, and the
    // recorder is cleared last so that sounds and draws of the setup frame are not counted.
    void SetUp() override {
        h.app.host = std::make_unique<SimulationHost>();
        panel = h.Create<PlotInformation>();
        panel->Attach(&State().city, nullptr, channel.get());
        panel->SetBounds(kBounds);
        State().city.population = 1234.4;
        State().city.capacity = 2000.0;
        State().city.consumptionRatio = 0.5;
        State().city.buildingCost = 700.0;
        h.Step();
        h.recorder.Clear();
    }
    // The queue is reached through the host, so it has to be drained before the host is released.
    void TearDown() override {
        TakeOutageRequests();
        h.app.host.reset();
    }

    campaign::GeneratorDlcSnapshot& State() { return channel->state.InterpolatedRecord(); }
    // Empties the whole queue and returns how many messages were outage toggles. Whoever pops a
    // message owns it, so messages of other types are deleted as well, and the type is tested
    // before the delete.
    int TakeOutageRequests() {
        int count = 0;
        MessageQueue& queue = h.app.host->GetChannel().PendingInput().messages;
        while (Message* message = queue.Pop()) {
            count += dynamic_cast<campaign::GeneratorDlcBridge::ScheduleOrCancelScheduledOutage*>(message) != nullptr;
            delete message;
        }
        return count;
    }
    // Builds the text at once, so a test can read the labels without stepping to the next refresh.
    void Show(const Plot& plot) {
        panel->SetPlot(plot);
        panel->BuildText();
    }
    // Converts the button's centre from world units to whole pixels. The step between the move and
    // the click lets the interface see the mouse at its new place before the press arrives.
    void ClickOutageButton() {
        const koMath::Vector p = panel->outageButton->transform.position;
        h.MoveMouse(static_cast<int>(std::lround(p.x / uitest::UiHarness::kWorldPerPixel)),
                    static_cast<int>(std::lround(p.y / uitest::UiHarness::kWorldPerPixel)));
        h.Step();
        h.Click();
    }
    bool CostColumnShown() const {
        return !panel->costCaption->Hidden && !panel->costValue->Hidden && !panel->hint->Hidden;
    }

    uitest::UiHarness h;
    std::unique_ptr<campaign::GeneratorDlcChannel> channel = std::make_unique<campaign::GeneratorDlcChannel>();
    PlotInformation* panel = nullptr;
};

TEST_F(PlotInformationTest, WithoutAPlotTheCityIsDescribedUnderItsTitleWithTheOutageRow) {
    EXPECT_FALSE(panel->IsShowingPlot());
    EXPECT_EQ(panel->body->Text, "POPULATION: 1234\nCAPACITY: 2000\nENERGY USAGE: 50%\n");
    EXPECT_EQ(panel->cityTitle->Text, "CITY INFORMATION");
    EXPECT_EQ(panel->plotTitle->Text, "PLOT INFORMATION");
    EXPECT_FLOAT_EQ(panel->cityTitle->Opacity, 1.0f);
    EXPECT_FLOAT_EQ(panel->plotTitle->Opacity, 0.0f);
    EXPECT_FALSE(panel->outageButton->Hidden);
    EXPECT_FALSE(panel->outageStatus->Hidden);
    EXPECT_GT(h.QueuedDraws(65), 0) << "the frame";
}

TEST_F(PlotInformationTest, ABuildingOffersDemolitionOnlyWhileDemolitionIsAvailable) {
    // A level 0 building holds 31.25 people, so 25 of them give 80%. The price is per joule: 1e-7
    // times the 3,600,000 J in a kWh gives $0.3600.
    Show(MakePlot(0, 0, 256, 0, 25.0, 1e-7));
    EXPECT_EQ(panel->body->Text, "SMALL FAMILY HOME\nTYPE: SMALL DEVELOPMENT\nADDRESS: 70 MAIN ST\n"
                                 "OCCUPANCY: 80%\nRATE: $0.3600 / KWH");
    EXPECT_FALSE(CostColumnShown()) << "no demolition yet";

    // Demolition becomes available: the next half-second refresh shows the cost column.
    State().storyFlag = true;
    // The cast drops a fraction of a frame, and the two extra steps make sure the refresh has
    // passed.
    h.Step(static_cast<int>(PlotInformation::kRefreshPeriod / uitest::UiHarness::kFrame) + 2);
    EXPECT_TRUE(CostColumnShown());
    EXPECT_EQ(panel->costCaption->Text, "DEMOLITION COST");
    EXPECT_EQ(panel->costValue->Text, "$1,000");
    EXPECT_EQ(panel->hint->Text, "[SHIFT] + [LMB] TO DEMOLISH");

    // The plot fades in over the city: titles cross-fade, the outage row goes.
    h.Step(30);
    EXPECT_NEAR(panel->plotTitle->Opacity, 1.0f, 1e-3);
    EXPECT_NEAR(panel->cityTitle->Opacity, 0.0f, 1e-3);
    EXPECT_NEAR(panel->hint->Opacity, 0.25f, 1e-3);
    EXPECT_TRUE(panel->outageButton->Hidden);
    EXPECT_TRUE(panel->outageStatus->Hidden);
}

TEST_F(PlotInformationTest, AnUndevelopedPlotAlwaysShowsItsDevelopmentCostAndTheCityKeepsTheFadingColumn) {
    // The demolition flag must make no difference here, so both values expect the same text. The
    // $700 comes from the city's building cost set in SetUp.
    for (const bool demolition : {false, true}) {
        State().storyFlag = demolition;
        Show(MakePlot(-2, 3, 1, 0, 0.0, 1e-7));
        EXPECT_EQ(panel->body->Text, "LONELY TREE\nTYPE: UNDEVELOPED\nADDRESS: 866 GRAVEL RD\n");
        EXPECT_TRUE(CostColumnShown()) << demolition;
        EXPECT_EQ(panel->costCaption->Text, "DEVELOPMENT COST");
        EXPECT_EQ(panel->costValue->Text, "$700");
        EXPECT_EQ(panel->hint->Text, "[LMB] TO DEVELOP");
    }
    // Lets the plot fade in first, so that the cost column has an opacity to lose afterwards.
    h.Step(30);
    Show(PlotInformation::NoPlot());
    EXPECT_EQ(panel->body->Text, "POPULATION: 1234\nCAPACITY: 2000\nENERGY USAGE: 50%\n");
    EXPECT_EQ(panel->costValue->Text, "$700") << "left as it was while it fades out";
    h.Step(60);
    EXPECT_NEAR(panel->costValue->Opacity, 0.0f, 1e-3);
    EXPECT_FALSE(panel->outageButton->Hidden);
}

TEST_F(PlotInformationTest, TheOutageRowFollowsThePlanAndItsTextRefreshesEveryHalfSecond) {
    // One row for each state the outage can be in. The button is disabled only when an outage can
    // be neither scheduled nor cancelled, so the planned row stays enabled although canSchedule is
    // false.
    const struct {
        bool canSchedule, planned, inProgress;
        const char* caption;
        bool disabled;
        const char* status;
    } cases[] = {
        {true, false, false, "PLAN OUTAGE T+24H", false, "NO OUTAGE PLANNED"},
        {false, true, false, "CANCEL OUTAGE", false, "PLANNED OUTAGE IN 1H 30M"},
        {false, false, true, "PLAN OUTAGE T+24H", true, "PLANNED OUTAGE TIME REMAINING: 0H 59M"},
        {false, false, false, "PLAN OUTAGE T+24H", true, "PLANNED OUTAGE WAIT TIME: 3 DAYS"},
    };
    // All three times stay set through every row, so the flags alone decide which one is shown.
    // 5400 s is 1H 30M, 3599 s is cut down to 0H 59M rather than rounded up, and 259200 s is three
    // days of 86400 s.
    State().outageStartsIn = 5400.0;
    State().outageEndsIn = 3599.0;
    State().outageCooldown = 259200.0;
    for (const auto& c : cases) {
        State().canScheduleOutage = c.canSchedule;
        State().outagePlanned = c.planned;
        State().outageInProgress = c.inProgress;
        // One frame is enough for the caption and the disabled state; the status text is checked
        // only after a full refresh period.
        h.Step();
        EXPECT_EQ(panel->outageButton->Caption, c.caption) << c.status;
        EXPECT_EQ(panel->outageButton->Disabled, c.disabled) << c.status;
        h.Step(static_cast<int>(PlotInformation::kRefreshPeriod / uitest::UiHarness::kFrame) + 1);
        EXPECT_EQ(panel->outageStatus->Text, c.status);
    }

    // A countdown moving every frame changes the line at most once per half second.
    State().outagePlanned = true;
    int changes = 0;
    std::string last = panel->outageStatus->Text;
    for (int frame = 0; frame < 60; ++frame) {
        // Two minutes less each frame changes the minutes the line would show every time: 24H 0M,
        // then 23H 58M. Without the refresh limit nearly every one of the 60 frames would count as
        // a change.
        State().outageStartsIn = 86400.0 - 120.0 * frame;
        h.Step();
        changes += panel->outageStatus->Text != last ? 1 : 0;
        last = panel->outageStatus->Text;
    }
    EXPECT_GE(changes, 1);
    EXPECT_LE(changes, 2) << "one second of frames";
}

TEST_F(PlotInformationTest, AClickOnTheOutageButtonRequestsTheToggleOnlyWhileItIsEnabled) {
    State().canScheduleOutage = true;
    h.Step();
    // Throws away anything queued so far, so the count below belongs to this click alone.
    TakeOutageRequests();
    ClickOutageButton();
    EXPECT_EQ(TakeOutageRequests(), 1);

    // With nothing to schedule and nothing to cancel the button is disabled.
    State().canScheduleOutage = false;
    State().outagePlanned = false;
    h.Step();
    h.recorder.Clear();
    ClickOutageButton();
    EXPECT_EQ(TakeOutageRequests(), 0) << "disabled: nothing is sent";
    EXPECT_EQ(h.recorder.CountSounds(UiSoundGroup::kDisabled), 1) << "the refusal sound instead";
}

TEST_F(PlotInformationTest, TheOutageButtonSitsInTheRightOfTheBottomRowAtAnySize) {
    const Bounds button{panel->outageButton->transform.position.x - panel->outageButton->Width / 2,
                        panel->outageButton->transform.position.y - panel->outageButton->Height / 2,
                        panel->outageButton->transform.position.x + panel->outageButton->Width / 2,
                        panel->outageButton->transform.position.y + panel->outageButton->Height / 2};
    // The button may use only the right 35% of the width: with these bounds its left edge is at or
    // beyond -0.05 + 0.065 = 0.015. The 1e-6 allows for float rounding.
    EXPECT_GE(button.x0, kBounds.x0 + 0.65f * kBounds.Width() - 1e-6f);
    EXPECT_LE(button.x1, kBounds.x1 + 1e-6f);
    EXPECT_LT(button.y1, kBounds.y0 + 0.005f);
    EXPECT_GT(button.Width(), 0.0f);
    EXPECT_FLOAT_EQ(panel->outageButton->TextSize, panel->outageStatus->TextHeight);
    // A label's position is the lower edge of its text, so half the text height is added to reach
    // its centre.
    EXPECT_NEAR(panel->outageStatus->transform.position.y + panel->outageStatus->TextHeight / 2, button.CenterY(),
                uitest::UiHarness::kWorldPerPixel)
        << "the status line is centred on the button";

    // An empty and a tiny rectangle must not turn into infinite or NaN positions through a
    // division by the size.
    for (const Bounds& rect : {Bounds{}, Bounds{0.0f, 0.0f, 0.001f, 0.001f}}) {
        panel->SetBounds(rect);
        h.Step();
        for (GameObject* child : panel->children) {
            EXPECT_TRUE(std::isfinite(child->transform.position.x) && std::isfinite(child->transform.position.y));
        }
    }
}

} // namespace
