// The statistics card on the interface harness: the value texts of empty, full and broken statistics blocks,
// showing and hiding (page flip, values rebuilt at once), the half-second refresh while shown, the section layout
// at any panel size and the close button.
#include "../ui/ui_harness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "campaign/city_owner.h"
#include "campaign/generator_dlc_channel.h"
#include "campaign/statistics_block.h"
#include "campaign_ui/card_frame.h"
#include "campaign_ui/stats_viewer.h"
#include "scene/static_object.h"
#include "ui/button.h"
#include "ui/label_button.h"
#include "ui/text_label.h"

namespace {

using campaign::StatisticsBlock;
using campaign::wvdlc::StatsViewer;

constexpr int32_t kPageFlip = campaign::kPageFlipSound;

// Forwards to StatsViewer::ValueText, which is called on the class rather than on an object, so
// the text tests need no harness, channel or viewer.
std::string Text(const StatisticsBlock& block, double clock, int32_t row) {
    return StatsViewer::ValueText(block, clock, row);
}

TEST(StatsViewerText, EmptyBlockReadsZeroInEveryRow) {
    const StatisticsBlock empty{};
    // Indexed by row number, so the order here must match the viewer's row constants: eight money
    // rows with the totals at 2 and 7, then energy, efficiency, water, outage counts and four
    // durations. When kValueCount grows, add a text here too, since a missing entry would be a
    // null pointer.
    const char* expected[StatsViewer::kValueCount] = {
        "$0.00", "$0.00",   "$0.00", "$0.00", "$0.00", "$0.00",      "$0.00",      "$0.00",      "0 KWH",
        "0 KWH", "0.0000%", "0 CC",  "0",     "0",     "0D 00H 00M", "0D 00H 00M", "0D 00H 00M", "0D 00H 00M",
    };
    for (int32_t row = 0; row < StatsViewer::kValueCount; ++row) {
        EXPECT_EQ(Text(empty, 0.0, row), expected[row]) << "row " << row;
    }
}

TEST(StatsViewerText, FullBlockShowsIncomeAndExpensesPositiveWithTotals) {
    StatisticsBlock block;
    // Four expense categories come first, then sales and rewards. The totals follow from these:
    // 98,765.43 + 1,500 gives 100,265.43 of income, and 1,200.50 + 300 + 4,000 + 2,100 gives
    // 7,600.50 of expenses, shown without the stored minus sign.
    block.money = {-1200.5, -300.0, -4000.0, -2100.0, 98765.43, 1500.0}; // expenses stored negative
    // Energy is held in joules and shown in kilowatt-hours, 3.6e6 J each.
    block.energyServed = 2.5e12;                                         // 694,444.4 kWh
    block.fuelEnergy = 5.0e15;                                           // 1,388,888,888 kWh: MWH
    block.efficiency = 1.0;
    block.feedWater = 12.345; // kg of feed water: 12,345 CC
    block.unplannedOutages = 3;
    // Durations are held in seconds: 273,600 is 3 days (259,200) plus 14,400, which is 4 hours.
    block.unplannedOutageTime = 273600.0;
    block.plannedOutages = 12;
    block.plannedOutageTime = 5400.0;
    // 1,000,000 s is 11 days (950,400), 13 hours (46,800) and 2,800 s, which is 46 minutes with 40
    // s left over; the leftover seconds are dropped, not rounded up.
    block.poweredTime = 1.0e6;
    const struct {
        int32_t row;
        const char* text;
    } cases[] = {
        {StatsViewer::kSales, "$98,765.43"},
        {StatsViewer::kRewards, "$1,500.00"},
        {StatsViewer::kIncomeTotal, "$100,265.43"},
        {StatsViewer::kFuel, "$1,200.50"},
        {StatsViewer::kRepairs, "$300.00"},
        {StatsViewer::kUpgrades, "$4,000.00"},
        {StatsViewer::kConstruction, "$2,100.00"},
        {StatsViewer::kExpensesTotal, "$7,600.50"},
        {StatsViewer::kEnergyGenerated, "694,444 KWH"},
        {StatsViewer::kFuelEnergy, "1,388,888 MWH"}, // above 1,000,000 kWh: whole MWh, truncated
        {StatsViewer::kFuelEfficiency, "100.0000%"},
        {StatsViewer::kWaterUsed, "12,345 CC"},
        {StatsViewer::kUnplannedOutages, "3"},
        {StatsViewer::kPlannedOutages, "12"},
        {StatsViewer::kUnplannedDownTime, "3D 04H 00M"},
        {StatsViewer::kPlannedDownTime, "0D 01H 30M"},
        {StatsViewer::kUpTime, "11D 13H 46M"},
        {StatsViewer::kTotalTime, "1D 00H 00M"},
    };
    for (const auto& c : cases) {
        // The clock passed here, one day in seconds, is what the total time row shows; the other
        // durations come from the block.
        EXPECT_EQ(Text(block, 86400.0, c.row), c.text) << "row " << c.row;
    }
    // A refund booked into an expense category reads as negative spending.
    block.money[campaign::kLedgerRepairs] = 50.0;
    // The expense rows flip the stored sign, so +50 comes out as -50, with the minus sign placed
    // before the dollar sign.
    EXPECT_EQ(Text(block, 0.0, StatsViewer::kRepairs), "-$50.00");
}

TEST(StatsViewerText, BrokenValuesReadAsZeroAndUnknownRowsAreEmpty) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    StatisticsBlock block;
    // With every category NaN, both a single row and a total summed over several categories have
    // to fall back to zero.
    block.money.fill(nan);
    block.energyServed = nan;
    block.efficiency = nan;
    // A negative duration is the other kind of broken value: it must read as zero, not as negative
    // days or hours.
    block.poweredTime = -5.0;
    EXPECT_EQ(Text(block, nan, StatsViewer::kSales), "$0.00");
    EXPECT_EQ(Text(block, nan, StatsViewer::kExpensesTotal), "$0.00");
    EXPECT_EQ(Text(block, nan, StatsViewer::kEnergyGenerated), "0 KWH");
    EXPECT_EQ(Text(block, nan, StatsViewer::kFuelEfficiency), "0.0000%");
    EXPECT_EQ(Text(block, nan, StatsViewer::kUpTime), "0D 00H 00M");
    EXPECT_EQ(Text(block, nan, StatsViewer::kTotalTime), "0D 00H 00M");
    // Valid rows run from 0 to kValueCount - 1, so these two calls probe the first number outside
    // each end.
    EXPECT_EQ(Text(block, 0.0, -1), "");
    EXPECT_EQ(Text(block, 0.0, StatsViewer::kValueCount), "");
}

// Gives each test a fresh viewer on the harness, bound to a channel whose record the test edits
// directly, so the card can be checked without a running game.
class StatsViewerTest : public ::testing::Test {
protected:
    // World units with y pointing up, so y1 is the top edge: a card 0.06 wide and 0.04 high
    // centred on the origin.
    static constexpr Bounds kPanel{-0.03f, -0.02f, 0.03f, 0.02f};

    void SetUp() override {
        viewer = h.Create<StatsViewer>();
        viewer->Bind(nullptr, channel.get());
        viewer->SetPanel(kPanel);
        h.Step();
        // Drops whatever was recorded during creation and the first frame, so the sound counts in
        // the tests start from zero.
        h.recorder.Clear();
    }

    // The record the card takes its values from. Writing to it changes no label by itself; the new
    // value appears on the next refresh or when the card is shown.
    StatisticsBlock& Shown() { return channel->state.InterpolatedRecord().statistics; }
    std::string Value(int32_t row) const { return viewer->valueLabels[row]->ChildLabel->Text; }
    static float Y(const GameObject* object) { return object->transform.position.y; }
    static float X(const GameObject* object) { return object->transform.position.x; }

    uitest::UiHarness h;
    std::unique_ptr<campaign::GeneratorDlcChannel> channel = std::make_unique<campaign::GeneratorDlcChannel>();
    StatsViewer* viewer = nullptr;
};

TEST_F(StatsViewerTest, ShowingFlipsThePageAndShowsEveryValueAtOnceTheSameStateDoesNothing) {
    EXPECT_TRUE(viewer->Hidden) << "created hidden";
    EXPECT_EQ(h.QueuedDraws(campaign::kCardLayer), 0);
    Shown().unplannedOutages = 7;
    // 90,000 s is one day (86,400) plus one hour (3,600), hence the 1D 01H 00M below.
    channel->state.InterpolatedRecord().city.state.clock = 90000.0;

    viewer->SetHidden(false);
    EXPECT_FALSE(viewer->Hidden);
    EXPECT_EQ(h.recorder.CountSounds(kPageFlip), 1);
    EXPECT_EQ(Value(StatsViewer::kUnplannedOutages), "7") << "rebuilt on showing, before any refresh period ran";
    EXPECT_EQ(Value(StatsViewer::kTotalTime), "1D 01H 00M");

    // Changing the value first makes a rebuild visible: had the second call refreshed the labels,
    // the row would read 8.
    Shown().unplannedOutages = 8;
    viewer->SetHidden(false);
    EXPECT_EQ(h.recorder.CountSounds(kPageFlip), 1) << "already shown: no sound";
    EXPECT_EQ(Value(StatsViewer::kUnplannedOutages), "7") << "already shown: nothing rebuilt";

    h.Step();
    EXPECT_GT(h.QueuedDraws(campaign::kCardLayer), 0) << "the panel is drawn while shown";

    viewer->SetHidden(true);
    viewer->SetHidden(true);
    EXPECT_TRUE(viewer->Hidden);
    EXPECT_EQ(h.recorder.CountSounds(kPageFlip), 2) << "one flip for hiding, none for hiding again";
    h.Step();
    EXPECT_EQ(h.QueuedDraws(campaign::kCardLayer), 0);
}

TEST_F(StatsViewerTest, WhileShownAChangedValueShowsWithinHalfASecondWhileHiddenNothingRefreshes) {
    viewer->SetHidden(false);
    h.Step(40); // past the labels' first periods
    // 3.6e9 J divided by 3.6e6 J per kWh is 1,000 kWh; the later 7.2e9 J is 2,000.
    Shown().energyServed = 3.6e9;
    int frames = 0;
    // Counts the frames until the new text appears. The cap of 120 turns a refresh that never
    // comes into a failed check instead of an endless loop.
    while (Value(StatsViewer::kEnergyGenerated) != "1,000 KWH" && frames < 120) {
        h.Step();
        ++frames;
    }
    EXPECT_EQ(Value(StatsViewer::kEnergyGenerated), "1,000 KWH");
    // Two frames of slack on top of the period allow for the refresh landing on a frame boundary.
    EXPECT_LE(frames * uitest::UiHarness::kFrame, StatsViewer::kValuePeriod + 2 * uitest::UiHarness::kFrame);

    // The refresh is throttled: a change right after a refresh waits for the next period.
    Shown().energyServed = 7.2e9;
    // The loop above stopped on the very frame the label changed, so this single step falls at the
    // start of a new period.
    h.Step();
    EXPECT_EQ(Value(StatsViewer::kEnergyGenerated), "1,000 KWH");

    viewer->SetHidden(true);
    h.Step(60);
    EXPECT_EQ(Value(StatsViewer::kEnergyGenerated), "1,000 KWH") << "hidden: no refresh";
    viewer->SetHidden(false);
    // Read without a step in between, so the text must come from SetHidden itself and not from a
    // later timed refresh.
    EXPECT_EQ(Value(StatsViewer::kEnergyGenerated), "2,000 KWH");
}

TEST_F(StatsViewerTest, SectionsStackDownTheCardWithValuesBesideTheirNamesAndTotalsUnderTheirLines) {
    viewer->SetHidden(false);
    h.Step();
    const Bounds inner = campaign::CardFrame::ContentRect(kPanel);
    EXPECT_EQ(viewer->titleLabel->Text, "STATS");
    EXPECT_FLOAT_EQ(Y(viewer->titleLabel), inner.y1 - viewer->titleLabel->TextHeight);

    const char* headers[] = {"INCOME", "EXPENSES", "EFFICIENCY", "RELIABILITY"};
    for (int32_t i = 0; i < StatsViewer::kHeaderCount; ++i) {
        EXPECT_EQ(viewer->headerLabels[i]->Text, headers[i]);
        EXPECT_FLOAT_EQ(X(viewer->headerLabels[i]), inner.x0);
        EXPECT_LT(Y(viewer->headerLabels[i]), Y(viewer->titleLabel));
    }
    // Name i sits on the line of its value; the totals (values 2 and 7) have no name.
    const int32_t valueOfName[StatsViewer::kNameCount] = {0, 1, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
    for (int32_t i = 0; i < StatsViewer::kNameCount; ++i) {
        EXPECT_FLOAT_EQ(Y(viewer->nameLabels[i]), Y(viewer->valueLabels[valueOfName[i]])) << "name " << i;
        EXPECT_FLOAT_EQ(X(viewer->nameLabels[i]), inner.x0);
    }
    float previous = Y(viewer->titleLabel);
    for (int32_t i = 0; i < StatsViewer::kValueCount; ++i) {
        const float y = Y(viewer->valueLabels[i]);
        EXPECT_LT(y, previous) << "value " << i << " below the one before";
        // Values are right-aligned, so their x is the right end of the text, one margin in from
        // the panel's edge, while names start at the left of the content area.
        EXPECT_FLOAT_EQ(X(viewer->valueLabels[i]), kPanel.x1 - campaign::kCardMargin);
        EXPECT_EQ(viewer->valueLabels[i]->ChildLabel->LayoutMode, TextLabel::kRightAligned);
        previous = y;
    }
    EXPECT_EQ(viewer->nameLabels[2]->Text, "FUEL");
    EXPECT_EQ(viewer->nameLabels[15]->Text, "TOTAL TIME");
    // Each total line lies between the last named row and its total.
    EXPECT_LT(viewer->incomeLineY, Y(viewer->valueLabels[1]));
    // A label's y plus its TextHeight is taken as the top of its text, so the line has to clear
    // the total's text, not just its position.
    EXPECT_GT(viewer->incomeLineY, Y(viewer->valueLabels[2]) + viewer->valueLabels[2]->ChildLabel->TextHeight);
    EXPECT_LT(viewer->expensesLineY, Y(viewer->valueLabels[6]));
    EXPECT_GT(viewer->expensesLineY, Y(viewer->valueLabels[7]) + viewer->valueLabels[7]->ChildLabel->TextHeight);
    // Corners at the panel's corners, the close button in from the top-right one.
    const campaign::CardFrame& frame = viewer->frame;
    // Corner 0 is the top left and corner 3 the bottom right; checking these two opposite corners
    // covers all four panel edges.
    EXPECT_FLOAT_EQ(X(frame.corners[0]), kPanel.x0);
    EXPECT_FLOAT_EQ(Y(frame.corners[0]), kPanel.y1);
    EXPECT_FLOAT_EQ(X(frame.corners[3]), kPanel.x1);
    EXPECT_FLOAT_EQ(Y(frame.corners[3]), kPanel.y0);
    EXPECT_FLOAT_EQ(X(frame.closeButton), kPanel.x1 - campaign::kCardMargin);
    EXPECT_FLOAT_EQ(Y(frame.closeButton), kPanel.y1 - campaign::kCardMargin);
}

TEST_F(StatsViewerTest, AnyPanelSizeIncludingZeroLaysOutFinitely) {
    viewer->SetHidden(false);
    // An empty panel, one smaller than the default card and one far larger. The zero size matters
    // most, because a division by width or height would give infinity or NaN there.
    for (const Bounds& panel : {Bounds{}, Bounds{0.01f, 0.01f, 0.011f, 0.0105f}, Bounds{-1.0f, -1.0f, 1.0f, 1.0f}}) {
        viewer->SetPanel(panel);
        h.Step();
        for (TimedUpdateLabel* value : viewer->valueLabels) {
            EXPECT_TRUE(std::isfinite(Y(value)) && std::isfinite(X(value)));
        }
        EXPECT_TRUE(std::isfinite(viewer->expensesLineY) && std::isfinite(viewer->incomeLineY));
    }
}

TEST_F(StatsViewerTest, TheCloseButtonReportsItsClickForThatFrameOnlyAndNotWhileDisabled) {
    viewer->SetHidden(false);
    h.Step();
    // Converts the button's world position to harness pixels, rounding to the nearest one because
    // a plain cast would cut towards zero.
    const int px =
        static_cast<int>(std::lround((kPanel.x1 - campaign::kCardMargin) / uitest::UiHarness::kWorldPerPixel));
    const int py =
        static_cast<int>(std::lround((kPanel.y1 - campaign::kCardMargin) / uitest::UiHarness::kWorldPerPixel));
    h.MoveMouse(px, py);
    // Runs a frame with the pointer already over the button before the press; press and release
    // then fall in separate frames, and the click is reported in the frame after the release.
    h.Step();
    bool reported = false;
    h.PressMouse();
    h.Step();
    h.ReleaseMouse();
    // The click is read inside the frame through the callback, since the report lasts for that
    // frame alone.
    h.StepWith([&] { reported = viewer->WasCloseClicked(); });
    EXPECT_TRUE(reported);
    h.StepWith([&] { reported = viewer->WasCloseClicked(); });
    EXPECT_FALSE(reported) << "one frame only";

    // The pointer has not moved, so the same press and release differ from the earlier click only
    // in the Disabled flag.
    viewer->frame.closeButton->Disabled = true;
    h.PressMouse();
    h.Step();
    h.ReleaseMouse();
    h.StepWith([&] { reported = viewer->WasCloseClicked(); });
    EXPECT_FALSE(reported) << "a disabled close button closes nothing";
}

} // namespace
