// The campaign's statistics card over the city map: the title "STATS" and four sections, INCOME, EXPENSES,
// EFFICIENCY and RELIABILITY, each a column of row names with right-aligned values, totals under income and
// expenses. It reads the running statistics and the campaign clock from the interpolated campaign snapshot and
// changes nothing in the simulation. Created hidden; the control panel's STATS button and tabs show and hide it.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "campaign_ui/card_frame.h"
#include "graphics/game_object.h"
#include "ui/bounds.h"

class TextLabel;
class TimedUpdateLabel;

namespace campaign {

class GeneratorDlc;
struct GeneratorDlcChannel;
struct StatisticsBlock;

namespace wvdlc {

class StatsViewer : public GameObject {
public:
    static constexpr int32_t kNameCount = 16;
    static constexpr int32_t kValueCount = 18; // value rows
    static constexpr int32_t kHeaderCount = 4;
    static constexpr float kValuePeriod = 0.5f; // s between refreshes of one value while shown

    // The value rows, in the order they are laid out.
    enum Row : int32_t {
        kSales,
        kRewards,
        kIncomeTotal,
        kFuel,
        kRepairs,
        kUpgrades,
        kConstruction,
        kExpensesTotal,
        kEnergyGenerated,
        kFuelEnergy,
        kFuelEfficiency,
        kWaterUsed,
        kUnplannedOutages,
        kPlannedOutages,
        kUnplannedDownTime,
        kPlannedDownTime,
        kUpTime,
        kTotalTime,
    };

    // The text of value row `row` (empty for an unknown row); clock: the campaign clock in game s. Any values;
    // broken ones read as zero.
    static std::string ValueText(const StatisticsBlock& statistics, double clock, int32_t row);

    // Corners, close button and the label pools; the viewer starts hidden.
    void OnInitialize() override;
    // The values due for a refresh (runs only while shown).
    void Process(float dt) override;
    // Layout of the corners, close button, title and sections inside the panel.
    void Update(float dt) override;
    // The panel and the two total lines.
    void Render() override;

    // Stores the mode and its channel (from the visualisation's Bind); the mode must outlive the viewer.
    void Bind(GeneratorDlc* campaignMode);
    // The same with the channel given (tests); a null channel shows an empty block.
    void Bind(GeneratorDlc* campaignMode, const GeneratorDlcChannel* stateChannel);

    // Shows or hides the card. A change plays the page flip; showing rebuilds every value at once. The same state
    // again does nothing.
    void SetHidden(bool hidden);
    // The close button was clicked this frame and is not disabled; the tabs then hide the viewer.
    bool WasCloseClicked() const { return frame.WasCloseClicked(); }

    // The card's rectangle, written by the visualisation's layout.
    void SetPanel(const Bounds& rect) { panel = rect; }
    const Bounds& GetPanel() const { return panel; }

    // Sets the value labels whose refresh period has run out, or every one when forced.
    void BuildText(bool forced);

    // ---- Children, created by OnInitialize (owned by the application's lists) ----

    CardFrame frame;
    TextLabel* titleLabel = nullptr;
    TextLabel* nameLabels[kNameCount] = {};
    TimedUpdateLabel* valueLabels[kValueCount] = {};
    TextLabel* headerLabels[kHeaderCount] = {};

    float expensesLineY = 0.0f; // local heights of the two total lines
    float incomeLineY = 0.0f;

private:
    struct Cursor {
        float x = 0.0f;
        float y = 0.0f;
    };
    // Lays out one section from the cursor: header, names, values and, with a total, its line height.
    void AddSection(Cursor* point, const char* title, const char* const* names, int32_t count, bool hasTotal,
                    float* lineY);

    GeneratorDlc* mode = nullptr;
    const GeneratorDlcChannel* channel = nullptr;
    Bounds panel;
    int32_t nameCursor = 0;
    int32_t valueCursor = 0;
    int32_t headerCursor = 0;
};

} // namespace wvdlc
} // namespace campaign
