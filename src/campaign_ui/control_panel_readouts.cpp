// The control panel's value labels (what each says and when it is rewritten), the weather block and the calendar.
#include "app/game_application.h"
#include "campaign/generator_dlc.h"
#include "campaign/generator_dlc_channel.h"
#include "campaign_ui/calendar_text.h"
#include "campaign_ui/control_panel.h"
#include "campaign_ui/control_panel_text.h"
#include "campaign_ui/text_format.h"
#include "graphics/geometry_text_renderer.h"
#include "graphics/math_helpers.h"
#include "kos_color.h"
#include "simulation/common_controls_extension.h"
#include "ui/label_button.h"
#include "ui/pause_button.h"
#include "ui/text_label.h"

#include <algorithm>
#include <cmath>

namespace campaign {

namespace {

// Turns the mode's snapshot and the player's input into the panel's figures. UpdateTexts first
// moves the springs and smoothers towards the snapshot's values, then offers the labels freshly
// formatted text, which SetValueText accepts only when a label is due or a refresh is forced. The
// smoothed values therefore advance on every call while the text changes at the label's own pace,
// and the section drawing reads the same smoothers for its colours and fades. DrawWeather places
// labels filled earlier; DrawCalendar bypasses labels and draws straight through the text
// renderer.
constexpr double kChangeZeroLimit = 0.01; // $: a smaller profit change counts as none
constexpr float kDateDimBase = 0.4f;
constexpr float kDateDimPulse = 0.35f;

// Maps NaN and the infinities to 0, because a non-finite target would enter a spring's position
// and persist there.
double Finite(double v) {
    return std::isfinite(v) ? v : 0.0;
}

// A spring jumps to its target (clamped to its range) with force, then advances.
void FollowTarget(SpringFollower* spring, double target, bool force, float dt) {
    spring->target = Finite(target);
    if (force) {
        // Leftover velocity has to go too, or the Update below would carry the spring off the
        // target it was just placed on.
        spring->velocity = 0.0;
        spring->position = std::clamp(spring->target, spring->lowerLimit, spring->upperLimit);
    }
    spring->Update(dt);
}

// Smoother counterpart of the spring version: the target is clamped first, so a forced value lands
// inside the smoother's range as well.
void FollowTarget(SmoothedValue* smoother, float target, bool force, float dt) {
    smoother->target = smoother->ClampTarget(target);
    if (force) {
        smoother->value = smoother->target;
    }
    smoother->Update(dt, smoother->target);
}

// The alert banner's text; empty keeps the text shown (it fades out with the banner).
const char* AlertText(const GeneratorDlcSnapshot& s) {
    if (s.outageInProgress) {
        // 43200 s is twelve hours. With 50000 s left the text is the neutral one even if the
        // generator has tripped; with 40000 s left the tripped flag decides between the two urgent
        // texts.
        if (s.outageEndsIn > 43200.0) {
            return "PLANNED OUTAGE IN PROGRESS";
        }
        return s.tripped ? "RESTORE POWER!" : "PLANNED OUTAGE ENDING SOON!";
    }
    return s.tripped ? "POWER OUTAGE!" : "";
}

} // namespace

void ControlPanel::SetValueText(ValueLabel which, const std::string& text, bool force) {
    TimedUpdateLabel* label = valueLabels[which];
    // Callers format their text before this test, so a call for a label that is not due costs the
    // formatting but leaves the label as it was.
    if (label == nullptr || !(force || label->IsDue())) {
        return;
    }
    label->Armed = false;
    label->ChildLabel->SetText(text);
}

std::string ControlPanel::GetValueText(ValueLabel which) const {
    const TimedUpdateLabel* label = valueLabels[which];
    return label != nullptr ? label->ChildLabel->Text : std::string();
}

void ControlPanel::UpdateTexts(float dt, bool force) {
    const GeneratorDlcSnapshot* s = Snapshot();
    const GeneratorDlcInput* input = Input();
    if (s == nullptr || input == nullptr) {
        return;
    }
    // Off the grid the fuel cost glides to 0 instead of holding the last connected cost.
    FollowTarget(&fuelCostSpring, s->gridConnected ? s->currentCostPerJoule : 0.0, force, dt);
    FollowTarget(&energyIncomeSpring, s->city.state.AveragePlotPrice(), force, dt);

    FollowTarget(&profitSignSmoother, s->profit24h >= 0.0 ? 1.0f : 0.0f, force, dt);
    FollowTarget(&changeSignSmoother, s->profitChange >= 0.0 ? 1.0f : 0.0f, force, dt);
    // The sign smoothers count exactly 0 as positive, so this one separately marks "no change": a
    // change of -0.004 $ gives sign 0 but zero 1, and the marker is drawn as neutral.
    FollowTarget(&changeZeroSmoother, std::fabs(s->profitChange) < kChangeZeroLimit ? 1.0f : 0.0f, force, dt);
    FollowTarget(&alertSmoother, (s->outageInProgress || s->outage) ? 1.0f : 0.0f, force, dt);

    using campaign_ui::FormatMoney;
    using campaign_ui::FormatPrice;
    const CityMood& mood = s->city.state.mood;
    const double components[4] = {mood.priceMood, mood.powerMood, mood.townsfolkMood, mood.approval};
    // Relies on the four approval labels being consecutive in ValueLabel and in the same order as
    // the components array; reordering either one mislabels the figures.
    for (int32_t i = 0; i < 4; ++i) {
        SetValueText(static_cast<ValueLabel>(kAffordability + i), campaign_ui::ApprovalText(Finite(components[i])),
                     force);
    }
    // The premium comes from the input, not the snapshot, so it shows the player's current choice.
    // A premium of 0.5 reads as 0.05 $/kWh, in step with kPremiumPerJoule.
    SetValueText(kPremium, FormatPrice(0.1 * input->pricePremium, true), force);
    SetValueText(kFairMarketPrice, FormatPrice(s->marketPrice * kJoulesPerKwh, false), force);
    SetValueText(kFinalPrice, FormatPrice(s->appliedPrice * kJoulesPerKwh, false), force);
    const double kelvin = s->city.ambientTemperature;
    SetValueText(kTemperature, campaign_ui::TemperatureText(kelvin), force);
    double demonBlend = 0.0;
    if (mode != nullptr && mode->GetControls() != nullptr) {
        demonBlend = mode->GetControls()->StateQueue().InterpolatedRecord().demonBlend;
    }
    SetValueText(kWeather, campaign_ui::WeatherConditionText(s->city.cloudLevel, kelvin, demonBlend), force);
    SetValueText(kFunds, FormatMoney(fundsSpring.position, false, true), force);
    SetValueText(kProfit, FormatMoney(s->profit24h, false, true), force);
    SetValueText(kProfitChange, FormatMoney(s->profitChange, true, true), force);
    SetValueText(kEnergyIncome, campaign_ui::PerKwhText(energyIncomeSpring.position * kJoulesPerKwh), force);
    SetValueText(kPreviousDay, campaign_ui::PerKwhText(s->averageCostPerJoule * kJoulesPerKwh), force);
    SetValueText(kFuelCost, campaign_ui::FuelCostText(fuelCostSpring.position * kJoulesPerKwh), force);
    const char* alert = AlertText(*s);
    // Skipping the empty text keeps the last message readable while the alert smoother fades the
    // banner out.
    if (*alert != '\0') {
        SetValueText(kAlert, alert, force);
    }
}

void ControlPanel::DrawWeather(const Bounds& area) {
    const Bounds top = area.VerticalSlice(0.5f, 1.0f);
    const Bounds bottom = area.VerticalSlice(0.0f, 0.5f);
    PlaceLabel(weatherCaption, top.x0 + kMargin, top.CenterY() - kTitleTextHeight / 2, kTitleTextHeight, textColor);
    const float y = bottom.CenterY() - 0.0014f;
    PlaceLabel(valueLabels[kWeather]->ChildLabel, bottom.x0 + kMargin, y, kBodyTextHeight, textColor);
    PlaceLabel(valueLabels[kTemperature]->ChildLabel, bottom.x1 - 1.125f * kMargin, y, kBodyTextHeight, textColor);
}

void ControlPanel::DrawCalendar(const Bounds& area) {
    const GeneratorDlcSnapshot* s = Snapshot();
    GeometryTextRenderer* text = GetTextRenderer();
    if (s == nullptr || text == nullptr) {
        return;
    }
    const float opacity = GetEffectiveOpacity();
    const LabelButton* button = pauseButton->Button;
    // Without an inner button both values stay 0 and the date is drawn at full strength. The pause
    // button itself must exist.
    const float pulse = button != nullptr ? button->GetHighlightPulse() : 0.0f;
    const float hover = button != nullptr ? button->HighlightAmount.value : 0.0f;
    // The date dims as the pause button is hovered: at full hover its alpha is 0.4 of the text
    // colour's with pulse 0 and 0.75 with pulse 1.
    const koMath::Vector dimmed{textColor.x, textColor.y, textColor.z,
                                textColor.w * (kDateDimBase + kDateDimPulse * pulse)};
    koMath::Vector date = LerpColor(textColor, dimmed, hover);
    // Text sent straight to the renderer takes its alpha from this colour alone, so the panel's
    // opacity is multiplied in by hand, here and for the clock.
    date.w *= opacity;
    text->Color = koColor::LinearToSrgbPacked(date);
    DrawTextLinesRightAligned(campaign_ui::CalendarDateText(s->city.state.clock),
                              transform.LocalToWorld(PlanePoint(area.x1, area.CenterY() - 0.001f)), kSmallTextHeight);
    koMath::Vector clock = textColor;
    clock.w *= opacity;
    text->Color = koColor::LinearToSrgbPacked(clock);
    // The clock starts about one strip height in from the left, so sections.controlStrip must be
    // laid out before this runs.
    DrawTextAt(
        campaign_ui::ClockText(s->city.hour),
        transform.LocalToWorld(PlanePoint(area.x0 + sections.controlStrip.Height() - kGap, area.CenterY() - 0.001f)),
        kSmallTextHeight);
}

} // namespace campaign
