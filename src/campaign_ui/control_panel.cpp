/*
 * Runs the campaign's control panel: it creates the labels, buttons, slider, tabs and graph, lays
 * them out from nested sections of one rectangle, and draws the background and dividing rules.
 * OnInitialize has to come before Attach, which hands the campaign to children created there.
 * Process reads the campaign's snapshot and writes the player's premium and approval choice into
 * its staging input. Update recomputes the sections and text colours that Render relies on. Funds
 * pass through a spring, so the shown amount trails its target unless it is set immediately.
 */
#include "campaign_ui/control_panel.h"

#include "app/game_application.h"
#include "campaign/generator_dlc.h"
#include "campaign/generator_dlc_channel.h"
#include "campaign_ui/control_panel_tabs.h"
#include "campaign_ui/energy_graph.h"
#include "campaign_ui/stats_viewer.h"
#include "graphics/geometry_generator.h"
#include "graphics/geometry_text_renderer.h"
#include "graphics/math_helpers.h"
#include "kos_color.h"
#include "ui/button.h"
#include "ui/grid_layout.h"
#include "ui/label_button.h"
#include "ui/pause_button.h"
#include "ui/slider.h"
#include "ui/text_label.h"
#include "ui/widget_support.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace campaign {

namespace {

constexpr int32_t kShapeLayer = 30;
constexpr float kStatsButtonHeight = 0.004375f;
constexpr float kStatsTopMargin = 0.00375f;
constexpr float kTabsHeightLoss = 0.000625f;

koMath::Vector Scaled(koMath::Vector c, koMath::Vector f) {
    return {c.x * f.x, c.y * f.y, c.z * f.z, c.w * f.w};
}

} // namespace

// Gives the smoothers a defined state with practically no limits until OnInitialize sets each of
// the five up again for 0..1.
ControlPanel::ControlPanel() {
    for (SmoothedValue* s :
         {&alertSmoother, &detailsSmoother, &profitSignSmoother, &changeSignSmoother, &changeZeroSmoother}) {
        s->Init(0.0f, 0.5f, -FLT_MAX, FLT_MAX);
    }
}

// ---- Children ----

TextLabel* ControlPanel::AddCaption(const char* text, int32_t layout, float opacity) {
    TextLabel* label = AddChild<TextLabel>();
    label->SetText(text);
    label->LayoutMode = layout;
    label->Opacity = opacity;
    label->Relayout = true;
    return label;
}

TimedUpdateLabel* ControlPanel::AddValueLabel(ValueLabel which, int32_t layout, float period) {
    TimedUpdateLabel* label = AddChild<TimedUpdateLabel>();
    label->Period = period;
    label->ChildLabel->LayoutMode = layout;
    label->ChildLabel->Relayout = true;
    valueLabels[which] = label;
    return label;
}

void ControlPanel::OnInitialize() {
    constexpr float kFast = 1.0f / 60.0f;
    energyGraph = AddChild<EnergyGraph>();

    fundsSpring.Configure({0.0, 0.0, 1.0, 0.5, -DBL_MAX, DBL_MAX, 0.0, 5000.0});
    profitSignSmoother.Init(0.0f, 0.1f, 0.0f, 1.0f);
    changeSignSmoother.Init(0.0f, 0.2f, 0.0f, 1.0f);
    changeZeroSmoother.Init(0.0f, 0.2f, 0.0f, 1.0f);
    energyIncomeSpring.Configure(SpringFollower::Bounded(1.0, 0.5, -DBL_MAX, DBL_MAX));
    fuelCostSpring.Configure(SpringFollower::Bounded(1.0, 0.5, -DBL_MAX, DBL_MAX));
    bounceSpring.Configure(SpringFollower::Bounded(1.0, 0.5, 0.0, 1.0, 0.5));

    blinker.sharpness = 0.1f;
    blinker.active = true;
    // The blinker is active but has no pulses left, so it rests until StartBlink supplies some.
    blinker.pulsesLeft = 0;
    blinker.timer = 0.0f;
    blinker.SetFrequency(10.0f);

    priceSlider = AddChild<Slider>();
    priceSlider->Min = -1.0f;
    priceSlider->Max = 1.0f;
    priceSlider->SetLabel("");
    priceSlider->Unit = "";
    priceSlider->ShowValueLabel = false;
    priceSlider->TickCount = 40;
    priceSlider->WheelSensitivity = 0.5f; // a drag still covers the whole range along the track
    priceSlider->HotKey = kPriceHotKey;
    priceSlider->DisplayScale = 0.01f;
    priceSlider->DisableWhenPaused = true;
    priceSlider->SetEnabled(true, true);

    financesCaption = AddCaption("FINANCES", TextLabel::kSingleLine, 1.0f);
    AddValueLabel(kFunds, TextLabel::kSingleLine, kFast);
    profitCaption = AddCaption("GROSS PROFIT", TextLabel::kSingleLine, 1.0f);
    incomeCaption = AddCaption("ENERGY INCOME", TextLabel::kSingleLine, 1.0f);
    fuelCaption = AddCaption("FUEL EXPENSES", TextLabel::kSingleLine, 1.0f);
    AddValueLabel(kFuelCost, TextLabel::kRightAligned, kFast);
    fuelUnit = AddCaption("/ KWH (24H)", TextLabel::kSingleLine, 0.5f);
    previousDayCaption = AddCaption("PREVIOUS 24H", TextLabel::kSingleLine, 1.0f);
    AddValueLabel(kPreviousDay, TextLabel::kRightAligned, kFast);
    previousDayUnit = AddCaption("/ KWH (24H)", TextLabel::kSingleLine, 0.5f);
    AddValueLabel(kProfit, TextLabel::kRightAligned, kFast);
    AddValueLabel(kProfitChange, TextLabel::kRightAligned, kFast);
    profitUnit = AddCaption("/ LAST 24H", TextLabel::kSingleLine, 0.5f);
    AddValueLabel(kEnergyIncome, TextLabel::kRightAligned, kFast);
    incomeUnit = AddCaption("/ KWH (LIVE)", TextLabel::kSingleLine, 0.5f);

    tabs = AddChild<Tabs>();

    alertSmoother.Init(0.0f, 0.2f, 0.0f, 1.0f);
    AddValueLabel(kAlert, TextLabel::kCentered, kFast);

    approvalToggle = AddChild<Button>();
    detailsSmoother.Init(0.0f, 0.2f, 0.0f, 1.0f);
    constexpr const char* kApprovalCaptions[4] = {"AFFORDABILITY", "RELIABILITY", "POPULARITY", "MIGRATION"};
    // The value labels are reached by offset, so the four ValueLabel entries starting at
    // kAffordability must stay consecutive and in the order of these captions.
    for (int32_t i = 0; i < 4; ++i) {
        approvalCaptions[i] = AddCaption(kApprovalCaptions[i], TextLabel::kSingleLine, 1.0f);
        AddValueLabel(static_cast<ValueLabel>(kAffordability + i), TextLabel::kRightAligned, kFast);
    }

    statsButton = AddChild<LabelButton>();
    statsButton->Caption = "STATS";
    statsButton->FrameAlpha = 0.5f;

    AddValueLabel(kFairMarketPrice, TextLabel::kRightAligned, kFast);
    AddValueLabel(kPremium, TextLabel::kRightAligned, kFast);
    AddValueLabel(kFinalPrice, TextLabel::kRightAligned, kFast);
    constexpr const char* kPriceCaptions[3] = {"FAIR MARKET PRICE", "PREMIUM", "FINAL PRICE"};
    for (int32_t i = 0; i < 3; ++i) {
        priceCaptions[i] = AddCaption(kPriceCaptions[i], TextLabel::kSingleLine, 1.0f);
    }
    for (int32_t i = 0; i < 3; ++i) {
        priceUnits[i] = AddCaption("/ KWH", TextLabel::kSingleLine, 0.5f);
    }

    weatherCaption = AddCaption("WEATHER", TextLabel::kSingleLine, 1.0f);
    AddValueLabel(kWeather, TextLabel::kSingleLine, 1.0f);
    AddValueLabel(kTemperature, TextLabel::kRightAligned, 1.0f);

    pauseButton = AddChild<PauseButton>();
}

// ---- Operations ----

const GeneratorDlcSnapshot* ControlPanel::Snapshot() const {
    // Null without a mode or without a channel, so callers have to check. The pointer leads into
    // the channel's own state; it is fetched anew for each use, which also picks up a mode changed
    // by Attach.
    GeneratorDlcChannel* channel = mode != nullptr ? mode->GetChannel() : nullptr;
    return channel != nullptr ? &channel->CurrentState() : nullptr;
}

GeneratorDlcInput* ControlPanel::Input() const {
    GeneratorDlcChannel* channel = mode != nullptr ? mode->GetChannel() : nullptr;
    return channel != nullptr ? &channel->StagingInput() : nullptr;
}

// The knob goes onto the stored premium at once, so that a frame before the first Refresh cannot write the
// knob's resting place over a premium the campaign already holds.
void ControlPanel::Attach(GeneratorDlc* newMode) {
    // Null detaches the panel: the graph loses its channel, Snapshot and Input return null, and
    // the knob stays where it is.
    mode = newMode;
    energyGraph->SetChannel(mode != nullptr ? mode->GetChannel() : nullptr);
    tabs->Attach(mode);
    PlaceKnobOnPremium();
}

void ControlPanel::PlaceKnobOnPremium() {
    const GeneratorDlcInput* input = Input();
    if (input == nullptr) {
        return;
    }
    // Target and position are set together and the velocity is cleared, so the knob jumps instead
    // of gliding. The target matters most, since ApplyPrice reads the premium back from it.
    const double x = priceSlider->NormalizedFromValue(static_cast<float>(input->pricePremium));
    priceSlider->KnobSpring.target = x;
    priceSlider->KnobSpring.position = x;
    priceSlider->KnobSpring.velocity = 0.0;
}

void ControlPanel::SetViews(const ControlPanelViews& newViews) {
    views = newViews;
    tabs->SetViews(newViews);
}

void ControlPanel::SetSize(float width, float height) {
    // Negative and non-finite sizes become 0. The rectangle is centred on the panel's own origin:
    // 0.4 by 0.1 gives -0.2, -0.05, 0.2, 0.05. Children follow at the next LayoutChildren.
    const float w = std::isfinite(width) ? std::max(width, 0.0f) : 0.0f;
    const float h = std::isfinite(height) ? std::max(height, 0.0f) : 0.0f;
    nominalRect = {-w / 2, -h / 2, w / 2, h / 2};
}

// Brings the panel to the campaign's current state without animation, for instance after the state
// was replaced. Smoothers get value and target alike, because setting the target alone would make
// the approval details slide open or shut.
void ControlPanel::Refresh() {
    tabs->RefreshLists(0.0f, true);
    energyGraph->Snap();
    PlaceKnobOnPremium();
    if (const GeneratorDlcInput* input = Input()) {
        const float open = input->approvalDetailsOpen != 0 ? 1.0f : 0.0f;
        detailsSmoother.target = open;
        detailsSmoother.value = open;
    }
    pauseButton->SyncToPauseState();
    UpdateTexts(0.0f, true);
}

void ControlPanel::SetFundsTarget(double funds) {
    if (!std::isfinite(funds)) {
        return;
    }
    // The change is measured from the last target, not from the amount still being shown, so quick
    // successive payments are not counted twice. It kicks the bounce by at most 1 either way:
    // going from 100 to 350 adds 1, from 100 to 99.8 takes away 0.2.
    const double change = funds - fundsTarget;
    fundsTarget = funds;
    fundsSpring.target = funds;
    bounceSpring.velocity += std::clamp(change, -1.0, 1.0);
}

void ControlPanel::SetFundsImmediately(double funds) {
    if (!std::isfinite(funds)) {
        return;
    }
    // Moving fundsTarget as well makes the next SetFundsTarget measure its change from here. The
    // bounce gets no kick.
    fundsTarget = funds;
    fundsSpring.target = funds;
    fundsSpring.position = funds;
    fundsSpring.velocity = 0.0;
}

void ControlPanel::StartBlink() {
    // Sets the count instead of adding to it, so repeated requests restart the blink and do not
    // pile up.
    blinker.pulsesLeft = kBlinkPulses;
}

koMath::Vector ControlPanel::GetMoneyAnchor() {
    const Bounds& r = sections.right;
    return transform.LocalToWorld(PlanePoint(r.x0 + 0.05f * r.Width(), r.y1 - 0.15f * r.Height()));
}

koMath::Vector ControlPanel::GetFundsColor() const {
    // Follows the spring's position, so the colour switches when the shown amount crosses the
    // limit, not when the target does. The small tolerance keeps -0.004 in the normal colour,
    // while -0.01 takes colour 7. A blink output of 1 mixes in half of colour 8.
    const koMath::Vector base = fundsSpring.position < -0.005 ? app->GetColor(7) : app->GetColor(2);
    return LerpColor(base, app->GetColor(8), 0.5f * blinker.output.value);
}

// Collapses a crossed axis to its midpoint: x0 = 5 and x1 = 3 both become 4. Insets and margins
// can cross the edges of a small panel, and later code would otherwise get negative widths or
// heights.
Bounds ControlPanel::Ordered(Bounds r) {
    if (!(r.x0 <= r.x1)) {
        r.x0 = r.x1 = (r.x0 + r.x1) / 2;
    }
    if (!(r.y0 <= r.y1)) {
        r.y0 = r.y1 = (r.y0 + r.y1) / 2;
    }
    return r;
}

float ControlPanel::Pixel() const {
    return app->uiScale;
}

// ---- Frame ----

void ControlPanel::Process(float dt) {
    if (mode != nullptr) {
        CampaignSceneRequests& requests = mode->GetSceneRequests();
        if (requests.panelBlink) {
            // Cleared on reading, so one request starts one blink.
            requests.panelBlink = false;
            StartBlink();
        }
    }
    blinker.Update(dt);
    bounceSpring.Update(dt);
    fundsSpring.Update(dt);
    // Runs after the springs so that the texts are updated from this frame's amounts.
    UpdateTexts(dt, false);
    ApplyPrice();

    GeneratorDlcInput* input = Input();
    if (approvalToggle->Clicked) {
        app->PlaySound(UiSoundGroup::kConfirm, 1.0f);
        // The exact comparison works because the target is set only to 0 or 1. Without a campaign
        // the details still open and close, but the choice is not stored.
        detailsSmoother.target = detailsSmoother.target == 0.0f ? 1.0f : 0.0f;
        if (input != nullptr) {
            input->approvalDetailsOpen = detailsSmoother.target == 1.0f ? 1 : 0;
        }
    }
    detailsSmoother.Update(dt, detailsSmoother.target);
}

// The slider follows the player only while it takes input; otherwise it shows the stored premium. Either way
// the premium written back stays inside -1..1.
void ControlPanel::ApplyPrice() {
    const GeneratorDlcSnapshot* snapshot = Snapshot();
    GeneratorDlcInput* input = Input();
    if (snapshot == nullptr || input == nullptr) {
        return;
    }
    // Access has to be set before the test below, which decides whether the knob is the source of
    // the premium or merely displays it.
    priceSlider->InteractionState = snapshot->priceAccess;
    if (!InteractionStates::IsInteractive(priceSlider->GetInteractionState())) {
        PlaceKnobOnPremium();
    }
    // Reads the knob's target and not its moving position, so the price takes the chosen value at
    // once without the spring's lag. A non-finite result is stored as 0.
    const double premium = priceSlider->ValueFromNormalized(static_cast<float>(priceSlider->KnobSpring.target));
    input->pricePremium = std::isfinite(premium) ? std::clamp(premium, -1.0, 1.0) : 0.0;
}

void ControlPanel::Update(float) {
    LayoutChildren();
    if (statsButton->HitButton->Clicked && views.stats != nullptr) {
        // The button toggles the viewer. Only opening it clears the tabs' viewer selections;
        // closing leaves them alone.
        if (!views.stats->Hidden) {
            views.stats->SetHidden(true);
        } else {
            views.stats->SetHidden(false);
            tabs->ClearViewerSelections();
        }
    }
}

void ControlPanel::LayoutChildren() {
    Sections& s = sections;
    // Everything below derives from this pixel-snapped rectangle, so the order matters: panel,
    // then columns of 40, 20 and 40 percent, then their areas. y grows upwards, so y1 is the top.
    // The right column holds finances in its top 40 percent, tabs in the next 50 and the control
    // strip in the last 10.
    s.panel = Ordered(Bounds::FromRect(SnapRectToPixels(nominalRect.ToRect())));
    const Bounds& p = s.panel;
    s.left = p.HorizontalSlice(0.0f, 0.4f);
    s.middle = p.HorizontalSlice(0.4f, 0.6f);
    s.right = p.HorizontalSlice(0.6f, 1.0f);
    const float hl = s.left.Height();
    s.energyDemand = {s.left.x0, s.left.y1 - 0.83f * hl, s.left.x1, s.left.y1};
    s.weather = {s.left.x0, s.left.y0, s.left.x1, s.left.y0 + 0.17f * hl};
    const Bounds& r = s.right;
    const float hr = r.Height();
    s.finances = {r.x0, r.y1 - 0.4f * hr, r.x1, r.y1};
    s.tabs = {r.x0, r.y1 - 0.9f * hr, r.x1, r.y1 - 0.4f * hr};
    // Each side moves in by a margin but stays at least half a margin from the opposite edge of
    // the column. In a column narrower than two margins the sides can still cross, which Ordered
    // settles before drawing.
    s.controlStrip = {std::min(r.x0 + kMargin, r.x1 - kMargin / 2), r.y0, std::max(r.x1 - kMargin, r.x0 + kMargin / 2),
                      r.y0 + 0.1f * hr};

    LayoutButtons();

    // Energy graph: rows 1 to 5 of an 8-row grid of the energy-demand area.
    const Bounds& e = s.energyDemand;
    const float he = e.Height();
    s.graph = Ordered({std::min(e.x0 + kMargin, e.x1 - kMargin / 2) + kGap, e.y1 - 0.75f * he,
                       std::max(e.x1 - kMargin, e.x0 + kMargin / 2), e.y1 - 0.125f * he});
    energyGraph->transform.SetPosition(PlanePoint(s.graph.CenterX(), s.graph.CenterY()));
    energyGraph->SetSize(s.graph.Width(), s.graph.Height());

    // Price slider: the top quarter of rows 6 and 7, its track running rightwards from the left end.
    Bounds band = GridLayout{1, 8}.GetCellRect(e, 0.0f, 6.0f, 1.0f, 2.0f);
    band.y1 = std::max(band.y1 - kGap, band.y0);
    s.slider = Ordered(GridLayout{1, 4}.GetCellRect(band, 0.0f, 0.0f).Inset(kMargin, 0.0f));
    priceSlider->TrackDirection = {1.0f, 0.0f, 0.0f, 0.0f};
    priceSlider->Length = s.slider.Width();
    priceSlider->TickSize = 0.1f;
    priceSlider->TickLengthFactor = 0.1f;
    priceSlider->TickExponent = 0.0f;
    priceSlider->LineThickness = Pixel(); // the track and ticks in whole pixels of the scene
    const float sliderX = s.slider.x0;
    const float sliderY = s.slider.CenterY();
    priceSlider->transform.SetPosition(PlanePoint(sliderX, sliderY));
    const Bounds hit = s.slider.Inset(-kMargin, -kMargin);
    // The slider's origin is the left end of its track, so the hit area is converted to offsets
    // from there. The negative inset enlarges it by a margin on every side, letting a press just
    // beside the track count.
    priceSlider->SetRect({hit.x0 - sliderX, hit.y0 - sliderY, hit.x1 - sliderX, hit.y1 - sliderY});

    const koMath::Vector fg = app->GetColor(2);
    // Taken from the palette at every layout, so a palette change reaches the tabs and the next
    // Render.
    textColor = Scaled(fg, {1.0f, 1.0f, 1.0f, 0.95f});
    dimColor = Scaled(fg, {1.0f, 1.0f, 1.0f, 0.5f});

    // Tabs.
    Bounds tabsArea = s.tabs;
    tabsArea.x0 = std::min(s.tabs.x0 + kMargin, s.tabs.x1 - kMargin / 2);
    tabsArea.x1 = std::max(s.tabs.x1 - kMargin, s.tabs.x0 + kMargin / 2);
    tabsArea = Ordered(tabsArea);
    const float tabsHeight = std::max(tabsArea.Height() - kTabsHeightLoss, 0.0f);
    tabs->SetTextHeight(kBodyTextHeight);
    tabs->SetSize(tabsArea.Width(), tabsHeight);
    tabs->transform.SetPosition(PlanePoint(tabsArea.CenterX(), tabsArea.CenterY()));
    tabs->SetColors(textColor, Scaled(textColor, {1.0f, 1.0f, 1.0f, 0.5f}));

    Bounds approval = s.middle;
    approval.y0 = std::min(approval.y0 + kGap, approval.y1);
    approval.y1 = std::max(approval.y1 - kGap, approval.y0);
    LayoutApproval(Ordered(approval));
}

void ControlPanel::LayoutButtons() {
    const float pixel = Pixel();
    // Pause button: a square at the left end of the control strip.
    const Bounds& c = sections.controlStrip;
    const float hs = c.Height();
    Bounds pause{c.x0, c.y0 + kGap, c.x0 + hs - 0.004f, c.y1 - kGap};
    // With a strip of no height these limits leave the button 0.002 tall, reaching 0.001 beyond it
    // above and below. At heights where they cross, Ordered collapses the button instead.
    pause.y0 = std::min(pause.y0, c.y1 - 0.001f);
    pause.y1 = std::max(pause.y1, c.y0 + 0.001f);
    pause.x1 = std::max(pause.x1, c.x0);
    pause = Ordered(pause);
    pauseButton->Button->FrameThickness = pixel;
    pauseButton->Button->FitToRect(Bounds::FromRect(SnapRectToPixels(pause.ToRect())), 0.0f, 0.0f, 1.0f);

    // STATS: the top right corner of the finances area.
    const Bounds& f = sections.finances;
    const float e = std::max(f.x1 - kMargin, f.x0);
    // d is the height left below the top margin, and the button takes at most kStatsButtonHeight
    // of it. An area 0.03 high leaves 0.02625, so the button gets its full 0.004375; one lower
    // than the margin gives it no height.
    const float d = std::max(f.y1 - kStatsTopMargin, f.y0) - f.y0;
    const float b = d > 0.0f ? std::min(d, kStatsButtonHeight) : 0.0f;
    const Bounds stats = Ordered({f.x0 + 0.75f * (e - f.x0), f.y1 - kStatsTopMargin - b, e, f.y1 - kStatsTopMargin});
    statsButton->FrameThickness = pixel;
    statsButton->FitToRect(Bounds::FromRect(SnapRectToPixels(stats.ToRect())), 0.0f, 0.0f, 1.0f);
}

void ControlPanel::DrawRule(float x0, float y0, float x1, float y1, const koMath::Vector& color, int32_t dashes) {
    // Both ends are snapped to pixels so that a one-pixel line stays crisp. Call it only between
    // StartShape and EndShape, after Render's null check on the generator. Counts below 1 become
    // 1, which is a solid line.
    const koMath::Vector a = SnapPointToPixels(PlanePoint(x0, y0));
    const koMath::Vector b = SnapPointToPixels(PlanePoint(x1, y1));
    GetGeometryGenerator()->GenerateLine(
        {color, color, color, a.x, a.y, b.x, b.y, 0.0f, Pixel(), std::max(dashes, 1), dashes > 1});
}

void ControlPanel::PlaceLabel(TextLabel* label, float x, float y, float height, const koMath::Vector& color) {
    label->SetTextHeight(height);
    label->transform.SetPosition(PlanePoint(x, y));
    label->Color = color;
}

void ControlPanel::Render() {
    GeometryGenerator* geometry = GetGeometryGenerator();
    if (geometry == nullptr) {
        return;
    }
    ApplyObjectTransform();
    if (GeometryTextRenderer* text = GetTextRenderer()) {
        text->Color = koColor::LinearToSrgbPacked(textColor);
    }
    const Sections& s = sections;
    DrawWeather(Ordered(s.weather.Inset(0.0f, kGap)));
    DrawCalendar(Ordered(s.controlStrip.Inset(0.0f, kGap)));

    // Everything generated up to EndShape forms one shape, drawn with a single opacity and layer.
    // The weather and calendar come before it.
    geometry->StartShape();
    const Bounds& p = s.panel;
    const koMath::Vector fill = app->GetColor(1);
    // Fills the background with one vertical line down the centre, as thick as the panel is wide.
    // It comes first so that the frame and rules lie over it.
    geometry->GenerateLine({fill, fill, fill, p.CenterX(), p.y1, p.CenterX(), p.y0, 0.0f, p.Width(), 1, false});
    geometry->GenerateFrame({p.CenterX(), p.CenterY(), p.Width(), p.Height(), Pixel(), textColor});

    DrawRule(s.energyDemand.x0 + kMargin, s.energyDemand.y0, s.energyDemand.x1 - kMargin, s.energyDemand.y0, dimColor);
    DrawRule(s.middle.x0, s.middle.y0, s.middle.x0, s.middle.y1, dimColor);
    DrawRule(s.middle.x1, s.middle.y0, s.middle.x1, s.middle.y1, dimColor);
    DrawRule(s.finances.x0 + kMargin, s.finances.y0, s.finances.x1 - kMargin, s.finances.y0, dimColor);
    DrawRule(s.tabs.x0 + kMargin, s.tabs.y0, s.tabs.x1 - kMargin, s.tabs.y0, dimColor);

    DrawApproval(Ordered(s.middle.Inset(0.0f, kGap)));
    Bounds finances = s.finances;
    // The bottom inset differs from kGap, so Inset cannot be used; the two limits keep the edges
    // from crossing in a very low area.
    finances.y0 = std::min(finances.y0 + 0.00325f, finances.y1);
    finances.y1 = std::max(finances.y1 - kGap, finances.y0);
    DrawFinances(finances);
    DrawEnergyDemand(Ordered(s.energyDemand.Inset(0.0f, kGap)));

    DrawWidgetShape(this, geometry->EndShape(), GetEffectiveOpacity(), kShapeLayer, GetStageFlags(*this));
}

} // namespace campaign
