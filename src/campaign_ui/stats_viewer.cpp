// The statistics card: label pools, section layout, value texts and the panel with its total lines.
#include "campaign_ui/stats_viewer.h"

#include <array>
#include <string_view>

#include "app/game_application.h"
#include "campaign/campaign_math.h"
#include "campaign/city_owner.h"
#include "campaign/generator_dlc.h"
#include "campaign/generator_dlc_channel.h"
#include "campaign/statistics_block.h"
#include "campaign_ui/text_format.h"
#include "graphics/geometry_generator.h"
#include "ui/label_button.h"
#include "ui/text_label.h"

namespace campaign::wvdlc {

namespace {

// Fills, lays out and draws a card of label text from one statistics block. Update hands out the
// pooled labels through running cursors, section by section, while BuildText fills the value
// labels by pool index, so the order of the AddSection calls, the name tables and the Row enum
// must agree. Texts change in Process as their holders fall due, or all at once when SetHidden
// shows the card. Render then recolours the labels and draws the panel and total lines at the
// heights Update stored. OnInitialize must come before Render, which uses the labels unchecked.
constexpr float kStatsTitleHeight = 0.0035f; // local units
constexpr float kHeaderHeight = 0.0025f;  // local units
// Both columns share this height: AddSection steps down names and values in separate loops, each
// by its own label's height, so unequal heights would shift values away from their names.
constexpr float kRowHeight = 0.001625f;   // text height of names and values
// With kRowHeight, one row advances 1.35 * 0.001625 = 0.00219375 local units.
constexpr float kRowStep = 1.35f;         // row advance in text heights
constexpr float kHeaderGap = 0.001f;      // between a header and its first row
constexpr float kLineDrop = 0.0012f;      // total line below the last named row
constexpr float kTotalDrop = 0.0008f;     // the total row's further drop below its line
constexpr float kSectionGap = 0.004f;     // between a section's last value and the next header
constexpr float kTotalLineLength = 0.02f; // local units, ending kCardMargin in from the right edge

constexpr std::array<std::string_view, 2> kEnergyUnits = {"KWH", "MWH"};
constexpr std::array<std::string_view, 1> kWaterUnits = {"CC"};

constexpr const char* kIncomeNames[] = {"ELECTRICITY SALES", "REWARDS"};
constexpr const char* kExpenseNames[] = {"FUEL", "REPAIRS", "UPGRADES", "CONSTRUCTION"};
constexpr const char* kEfficiencyNames[] = {"ENERGY GENERATED", "FUEL ENERGY (SCALED)", "FUEL EFFICIENCY",
                                            "WATER USED"};
constexpr const char* kReliabilityNames[] = {"UNPLANNED OUTAGES", "PLANNED OUTAGES", "UNPLANNED DOWN TIME",
                                             "PLANNED DOWN TIME", "UP TIME",         "TOTAL TIME"};

std::string Money(double amount) {
    return campaign_ui::FormatMoney(amount, false, true);
}

std::string Energy(double joules) {
    return campaign_ui::FormatScaledUnits(joules / kJoulesPerKwh, kEnergyUnits, ",", 0, 1);
}

void PlaceStats(GameObject* object, float x, float y) {
    object->transform.SetPosition({x, y, 0.0f, 1.0f});
}

TextLabel* MakeStatsLabel(GameObject* parent, float height) {
    TextLabel* label = parent->AddChild<TextLabel>();
    label->TextHeight = height;
    label->DrawingLayer = kCardLayer;
    label->Opacity = kCardTextOpacity;
    return label;
}

} // namespace

std::string StatsViewer::ValueText(const StatisticsBlock& statistics, double clock, int32_t row) {
    const auto& money = statistics.money;
    switch (row) {
    case kSales:
        return Money(money[kLedgerResidentBills]);
    case kRewards:
        return Money(money[kLedgerRewards]);
    case kIncomeTotal:
        return Money(money[kLedgerResidentBills] + money[kLedgerRewards]);
    case kFuel:
        // Costs are negated for display: a ledger entry of -120 is formatted as 120.
        return Money(-money[kLedgerFuel]);
    case kRepairs:
        return Money(-money[kLedgerRepairs]);
    case kUpgrades:
        return Money(-money[kLedgerParts]);
    case kConstruction:
        return Money(-money[kLedgerConstruction]);
    case kExpensesTotal:
        // Summed from the raw ledger entries, so the formatting of the single rows has no
        // influence on the total.
        return Money(-(money[kLedgerFuel] + money[kLedgerRepairs] + money[kLedgerParts] + money[kLedgerConstruction]));
    case kEnergyGenerated:
        return Energy(statistics.energyServed);
    case kFuelEnergy:
        return Energy(statistics.fuelEnergy);
    case kFuelEfficiency:
        // The stored efficiency is a fraction: 0.35 is formatted as 35 percent.
        return campaign_ui::FormatFixed(statistics.efficiency * 100.0, 4) + "%";
    case kWaterUsed:
        // The two divisions multiply by 1000 overall: 2.5 becomes 2500 CC.
        return campaign_ui::FormatScaledUnits(statistics.feedWater / 1000.0 / 1e-6, kWaterUnits, ",", 0, 0);
    case kUnplannedOutages:
        return std::to_string(statistics.unplannedOutages);
    case kPlannedOutages:
        return std::to_string(statistics.plannedOutages);
    case kUnplannedDownTime:
        return campaign_ui::FormatDuration(statistics.unplannedOutageTime);
    case kPlannedDownTime:
        return campaign_ui::FormatDuration(statistics.plannedOutageTime);
    case kUpTime:
        return campaign_ui::FormatDuration(statistics.poweredTime);
    case kTotalTime:
        return campaign_ui::FormatDuration(clock);
    default:
        return {};
    }
}

void StatsViewer::OnInitialize() {
    frame.Build(this, kCardLayer);
    for (TextLabel*& label : nameLabels) {
        label = MakeStatsLabel(this, kRowHeight);
    }
    for (TimedUpdateLabel*& holder : valueLabels) {
        holder = AddChild<TimedUpdateLabel>();
        holder->Period = kValuePeriod;
        TextLabel* label = holder->ChildLabel;
        label->TextHeight = kRowHeight;
        // AddSection places the holder at the column's right edge; with right alignment values of
        // different lengths all end there.
        label->LayoutMode = TextLabel::kRightAligned;
        label->DrawingLayer = kCardLayer;
        label->Opacity = kCardTextOpacity;
    }
    for (TextLabel*& label : headerLabels) {
        label = MakeStatsLabel(this, kHeaderHeight);
    }
    titleLabel = MakeStatsLabel(this, kStatsTitleHeight);
    titleLabel->SetText("STATS");
    // Set directly and not through SetHidden, so creating the card plays no page flip and builds
    // no texts.
    Hidden = true;
}

void StatsViewer::Bind(GeneratorDlc* campaignMode) {
    // A null mode leads to a null channel, which BuildText shows as an empty block with the clock
    // at 0.
    Bind(campaignMode, campaignMode != nullptr ? campaignMode->GetChannel() : nullptr);
}

void StatsViewer::Bind(GeneratorDlc* campaignMode, const GeneratorDlcChannel* stateChannel) {
    mode = campaignMode;
    channel = stateChannel;
}

void StatsViewer::SetHidden(bool hidden) {
    if (hidden == Hidden) {
        return;
    }
    CardFrame::PlayPageFlip(app);
    if (!hidden) {
        // Process runs only while the card is shown, so the texts may be old by now. They are
        // rebuilt before Hidden is cleared, and the card never appears with the old values.
        BuildText(true);
    }
    Hidden = hidden;
}

// Walks the value pool in Row order. A forced pass sets every text but disarms only the holders
// that are due, so the others keep their running period.
void StatsViewer::BuildText(bool forced) {
    static const StatisticsBlock kEmpty{};
    const StatisticsBlock& statistics = channel != nullptr ? channel->CurrentState().statistics : kEmpty;
    const double clock = channel != nullptr ? channel->CurrentState().city.state.clock : 0.0;
    for (int32_t row = 0; row < kValueCount; ++row) {
        TimedUpdateLabel* holder = valueLabels[row];
        // The pool is still empty before OnInitialize; there is nothing to fill then.
        if (holder == nullptr) {
            return;
        }
        const bool due = holder->IsDue();
        if (due) {
            holder->Armed = false;
        }
        if (due || forced) {
            holder->ChildLabel->SetText(ValueText(statistics, clock, row));
        }
    }
}

void StatsViewer::Process(float) {
    BuildText(false);
}

void StatsViewer::Update(float) {
    if (titleLabel == nullptr) {
        return;
    }
    frame.Layout(panel);
    const Bounds inner = CardFrame::ContentRect(panel);
    PlaceStats(titleLabel, inner.x0, inner.y1 - titleLabel->TextHeight);

    // The cursors restart on each pass so that every section gets the same labels again; without
    // the reset the second pass would index past the pools.
    nameCursor = 0;
    valueCursor = 0;
    headerCursor = 0;
    // Sections start just under 95 percent of the content height: with a height of 0.1 the cursor
    // begins 0.093 above the lower edge.
    Cursor point{inner.x0, inner.y0 + 0.95f * inner.Height() - 0.002f};
    // The count is of value rows and includes the total, which has no name: 3 values here for 2
    // names. The four sections together use all 18 value and 16 name labels.
    AddSection(&point, "INCOME", kIncomeNames, 3, true, &incomeLineY);
    AddSection(&point, "EXPENSES", kExpenseNames, 5, true, &expensesLineY);
    AddSection(&point, "EFFICIENCY", kEfficiencyNames, 4, false, nullptr);
    AddSection(&point, "RELIABILITY", kReliabilityNames, 6, false, nullptr);
}

void StatsViewer::AddSection(Cursor* point, const char* title, const char* const* names, int32_t count, bool hasTotal,
                             float* lineY) {
    TextLabel* header = headerLabels[headerCursor++];
    header->SetText(title);
    const float headerY = point->y - header->TextHeight;
    PlaceStats(header, point->x, headerY);
    const float top = headerY - kHeaderGap;

    // The total row is left out here, as the name table has no entry for it and reading one would
    // run past its end.
    const int32_t named = hasTotal ? count - 1 : count;
    float y = top;
    for (int32_t i = 0; i < named; ++i) {
        TextLabel* name = nameLabels[nameCursor++];
        name->SetText(names[i]);
        y -= kRowStep * name->TextHeight;
        PlaceStats(name, point->x, y);
    }

    const float valueX = panel.x1 - kCardMargin;
    y = top;
    for (int32_t i = 0; i < count; ++i) {
        TimedUpdateLabel* value = valueLabels[valueCursor++];
        y -= kRowStep * value->ChildLabel->TextHeight;
        // y has already moved to the total row, so one step is added back: the line lies kLineDrop
        // under the last named row. The total then sinks a further 0.0012 + 0.0008 = 0.002 to
        // clear it. lineY may be null only without a total.
        if (hasTotal && i == named) {
            *lineY = y + kRowStep * value->ChildLabel->TextHeight - kLineDrop;
            y -= kLineDrop + kTotalDrop;
        }
        PlaceStats(value, valueX, y);
    }
    // Continues from the value column, which reaches lower than the names when there is a total.
    point->y = y - kSectionGap;
}

void StatsViewer::Render() {
    const koMath::Vector background = app->GetColor(1);
    const koMath::Vector ink = app->GetColor(2);
    frame.SetCloseColors(ink, background);
    titleLabel->Color = ink;
    for (TextLabel* label : headerLabels) {
        label->Color = ink;
    }
    for (TextLabel* label : nameLabels) {
        label->Color = ink;
    }
    for (TimedUpdateLabel* holder : valueLabels) {
        holder->ChildLabel->Color = ink;
    }

    GeometryGenerator* geometry = GetGeometryGenerator();
    // The labels already have their colours at this point; only the panel and the lines are
    // skipped.
    if (geometry == nullptr) {
        return;
    }
    geometry->StartShape();
    CardFrame::AppendPanel(geometry, panel, background, background);
    // Total lines use the text colour at half its opacity.
    const koMath::Vector line{ink.x, ink.y, ink.z, ink.w * 0.5f};
    const float pixel = app->uiScale;
    for (const float lineY : {expensesLineY, incomeLineY}) {
        // Both ends are snapped to pixels, and the line runs left from the edge where the values
        // end.
        const koMath::Vector from = SnapPointToPixels({panel.x1 - kCardMargin, lineY, 0.0f, 1.0f});
        const koMath::Vector to = SnapPointToPixels({panel.x1 - kCardMargin - kTotalLineLength, lineY, 0.0f, 1.0f});
        geometry->GenerateLine({line, line, line, from.x, from.y, to.x, to.y, 0.0f, pixel, 1, false});
    }
    CardFrame::DrawShape(this, geometry->EndShape());
}

} // namespace campaign::wvdlc
