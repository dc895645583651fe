// The campaign's dashboard in the lower left of the campaign scene, in three columns: the town's energy demand
// with its graph, the price control and the resulting prices, the outage banner and the weather (left); the
// approval meter (middle); the finances, the TASKS / MAILBOX / MARKETPLACE tabs, the pause button, the calendar
// and the STATS button (right). It reads the mode's interpolated snapshot and writes the player's choices (the
// price premium, the approval details flag, the seen markers) into the mode's staging input, which the campaign
// saves; the panel itself saves nothing. Main thread only.
#pragma once

#include "graphics/blinker.h"
#include "graphics/game_object.h"
#include "graphics/smoothed_value.h"
#include "simulation/followers.h"
#include "ui/bounds.h"

#include <array>
#include <cstdint>
#include <string>

class Button;
class LabelButton;
class PauseButton;
class Slider;
class TextLabel;
class TimedUpdateLabel;

namespace campaign {

class CityBuilder;
class EnergyGraph;
class GeneratorDlc;
class LetterViewer;
class Tabs;
struct GeneratorDlcInput;
struct GeneratorDlcSnapshot;
namespace wvdlc {
class PartViewer;
class StatsViewer;
} // namespace wvdlc

// The other views the panel's tabs and STATS button switch; any of them may be missing (null).
struct ControlPanelViews {
    LetterViewer* letters = nullptr;
    wvdlc::PartViewer* parts = nullptr;
    wvdlc::StatsViewer* stats = nullptr;
    CityBuilder* city = nullptr; // told every frame whether a viewer covers it
};

class ControlPanel : public GameObject {
public:
    // Layout sizes, local units.
    static constexpr float kTitleTextHeight = 0.0035f;
    static constexpr float kBodyTextHeight = 0.0028f;
    static constexpr float kSmallTextHeight = 0.002f;
    static constexpr float kMargin = 0.005f;
    static constexpr float kGap = 0.002f;
    // The premium moves the town's price by this much per joule at most either way (0.10 $/kWh).
    static constexpr double kPremiumPerJoule = 2.777777777777778e-8;
    static constexpr int32_t kPriceHotKey = 38; // engine key code of "9"
    static constexpr int32_t kBlinkPulses = 4;
    // A scheduled outage window, game s: the banner's progress bar shows how much of it is still to come.
    static constexpr double kOutageWindow = 115200.0;

    ControlPanel();
    void OnInitialize() override;
    void Process(float dt) override;
    void Update(float dt) override;
    void Render() override;

    // The mode whose snapshot is shown and whose input is written; passes its channel to the energy graph and
    // the mode to the tabs. Null detaches.
    void Attach(GeneratorDlc* mode);
    // The viewers the tabs and the STATS button switch.
    void SetViews(const ControlPanelViews& views);
    // The nominal rectangle, width x height centred on the panel's origin; negative sizes count as 0.
    void SetSize(float width, float height);
    const Bounds& GetBounds() const { return nominalRect; }
    // After attaching or loading: lists rebuilt and scrolled, graph snapped, slider and details placed at
    // once on the input, pause button synchronised, every text refreshed at once.
    void Refresh();
    // The shown funds glide to `funds`; the figure bounces by the change (clamped to -1..1).
    void SetFundsTarget(double funds);
    // The shown funds jump to `funds` with no glide and no bounce (after loading).
    void SetFundsImmediately(double funds);
    // Flashes the funds figure four times: a transaction was refused.
    void StartBlink();
    // World point near the bank icon of the finances area, where money-transfer particles start or end.
    koMath::Vector GetMoneyAnchor();

    // Value labels and their springs and smoothers; force refreshes every label and jumps every target.
    void UpdateTexts(float dt, bool force);
    // The approval meter's rectangles, zero line and labels over the middle column.
    void LayoutApproval(const Bounds& area);
    // The rectangle with edges that never cross: an inverted pair collapses onto its middle.
    static Bounds Ordered(Bounds r);

    // ---- State, read by the tests and the visualisation ----

    GeneratorDlc* GetMode() const { return mode; }
    EnergyGraph* GetEnergyGraph() const { return energyGraph; }
    Tabs* GetTabs() const { return tabs; }
    Slider* GetPriceSlider() const { return priceSlider; }
    Button* GetApprovalToggle() const { return approvalToggle; }
    LabelButton* GetStatsButton() const { return statsButton; }
    PauseButton* GetPauseButton() const { return pauseButton; }
    const Blinker& GetBlinker() const { return blinker; }
    double GetShownFunds() const { return fundsSpring.position; }
    float GetAlertAmount() const { return alertSmoother.value; }
    float GetDetailsAmount() const { return detailsSmoother.value; }
    // The banner's progress (0..1) and text colour of the funds figure, as last drawn.
    float GetAlertProgress() const { return alertProgress; }
    koMath::Vector GetFundsColor() const;

    // Section rectangles of the last Update (local units).
    struct Sections {
        Bounds panel; // the snapped rectangle
        Bounds left, middle, right;
        Bounds weather, energyDemand;
        Bounds finances, tabs, controlStrip;
        Bounds graph, slider; // where the energy graph and the price slider's track were placed
        Bounds meter, barArea;
        std::array<Bounds, 4> bars;
        float zeroLineY = 0.0f;
        float dividerY = 0.0f;
    };
    const Sections& GetSections() const { return sections; }

    // Value labels by what they show.
    enum ValueLabel : int32_t {
        kAffordability,
        kReliability,
        kPopularity,
        kMigration,
        kPremium,
        kFairMarketPrice,
        kFinalPrice,
        kTemperature,
        kWeather,
        kFunds,
        kProfit,
        kProfitChange,
        kEnergyIncome,
        kPreviousDay,
        kFuelCost,
        kAlert,
        kValueLabelCount
    };
    TimedUpdateLabel* GetValueLabel(ValueLabel which) const { return valueLabels[which]; }
    // Text of a value label ("" for a missing one).
    std::string GetValueText(ValueLabel which) const;

private:
    const GeneratorDlcSnapshot* Snapshot() const;
    GeneratorDlcInput* Input() const;
    TextLabel* AddCaption(const char* text, int32_t layout, float opacity);
    TimedUpdateLabel* AddValueLabel(ValueLabel which, int32_t layout, float period);
    void SetValueText(ValueLabel which, const std::string& text, bool force);
    void ApplyPrice();
    // The price slider placed on the input's premium at once.
    void PlaceKnobOnPremium();
    void LayoutChildren();
    void LayoutButtons();

    void DrawWeather(const Bounds& area);
    void DrawCalendar(const Bounds& area);
    void DrawApproval(const Bounds& area);
    void DrawEnergyDemand(const Bounds& area);
    void DrawFinances(const Bounds& area);
    void DrawBankIcon(const Bounds& row);
    // One-pixel line between two points snapped to pixels.
    void DrawRule(float x0, float y0, float x1, float y1, const koMath::Vector& color, int32_t dashes = 1);
    void PlaceLabel(TextLabel* label, float x, float y, float height, const koMath::Vector& color);
    float Pixel() const;

    Blinker blinker;
    Bounds nominalRect;
    Sections sections;
    SpringFollower fundsSpring;
    SpringFollower fuelCostSpring;
    SpringFollower energyIncomeSpring;
    SpringFollower bounceSpring;
    double fundsTarget = 0.0;

    GeneratorDlc* mode = nullptr;
    ControlPanelViews views;
    EnergyGraph* energyGraph = nullptr;
    Slider* priceSlider = nullptr;
    PauseButton* pauseButton = nullptr;
    Tabs* tabs = nullptr;
    Button* approvalToggle = nullptr;
    LabelButton* statsButton = nullptr;

    koMath::Vector textColor{1.0f, 1.0f, 1.0f, 1.0f};
    koMath::Vector dimColor{1.0f, 1.0f, 1.0f, 0.5f};
    SmoothedValue alertSmoother;
    SmoothedValue detailsSmoother;
    SmoothedValue profitSignSmoother;
    SmoothedValue changeSignSmoother;
    SmoothedValue changeZeroSmoother;
    float alertProgress = 0.0f;

    std::array<TimedUpdateLabel*, kValueLabelCount> valueLabels{};
    // Captions and units, drawn where their sections place them.
    std::array<TextLabel*, 3> priceCaptions{}; // FAIR MARKET PRICE, PREMIUM, FINAL PRICE
    std::array<TextLabel*, 3> priceUnits{};    // "/ KWH" each
    std::array<TextLabel*, 4> approvalCaptions{};
    TextLabel* financesCaption = nullptr;
    TextLabel* profitCaption = nullptr;
    TextLabel* incomeCaption = nullptr;
    TextLabel* fuelCaption = nullptr;
    TextLabel* previousDayCaption = nullptr;
    TextLabel* profitUnit = nullptr;      // "/ LAST 24H"
    TextLabel* incomeUnit = nullptr;      // "/ KWH (LIVE)"
    TextLabel* fuelUnit = nullptr;        // "/ KWH (24H)"
    TextLabel* previousDayUnit = nullptr; // "/ KWH (24H)"
    TextLabel* weatherCaption = nullptr;
};

} // namespace campaign
