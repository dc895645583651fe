// The plot information panel: children, half-second text refresh, outage row, layout and frame.
#include "campaign_ui/plot_information_panel.h"

#include <cmath>

#include "app/game_application.h"
#include "campaign/generator_dlc.h"
#include "campaign/generator_dlc_bridge.h"
#include "campaign/generator_dlc_channel.h"
#include "campaign_ui/plot_information_text.h"
#include "graphics/geometry_generator.h"
#include "ui/label_button.h"
#include "ui/text_label.h"
#include "ui/widget_support.h"

namespace campaign {

namespace {

constexpr float kTitleHeight = 0.0025f; // local units
constexpr float kBodyHeight = 0.0013f;
constexpr float kHintHeight = 0.0012f;
constexpr float kOutageRowHeight = 0.005f; // strip at the bottom that holds the outage button
constexpr float kButtonFrom = 0.65f;       // the button takes the right 35 % of the row
constexpr float kDividerInset = 0.4f;      // divider ends in from the frame, in title heights
constexpr float kFadeTime = 0.1f;          // s
constexpr int32_t kFrameLayer = 65;        // frame and divider

TextLabel* MakeLabel(GameObject* parent, float height, int32_t layoutMode) {
    TextLabel* label = parent->AddChild<TextLabel>();
    label->TextHeight = height;
    label->LayoutMode = layoutMode;
    return label;
}

void Place(GameObject* object, float x, float y) {
    object->transform.SetPosition({x, y, 0.0f, 1.0f});
}

// Moves each edge on its own: t = 0 gives a, t = 1 gives b. Render uses it to slide the frame's
// bottom edge with the plot fade.
Bounds Blend(const Bounds& a, const Bounds& b, float t) {
    return {a.x0 + (b.x0 - a.x0) * t, a.y0 + (b.y0 - a.y0) * t, a.x1 + (b.x1 - a.x1) * t, a.y1 + (b.y1 - a.y1) * t};
}

} // namespace

Plot PlotInformation::NoPlot() {
    return Plot{}; // zeros, the invalid coordinate and the highest accepted price
}

void PlotInformation::OnInitialize() {
    plotTitle = MakeLabel(this, kTitleHeight, TextLabel::kSingleLine);
    plotTitle->SetText("PLOT INFORMATION");
    cityTitle = MakeLabel(this, kTitleHeight, TextLabel::kSingleLine);
    cityTitle->SetText("CITY INFORMATION");
    hint = MakeLabel(this, kHintHeight, TextLabel::kRightAligned);
    hint->Opacity = 0.5f;
    plot = NoPlot();
    // Starts at 0, so the panel opens in its city form and fades to the plot form in kFadeTime.
    plotFade.Init(0.0f, kFadeTime, 0.0f, 1.0f);
    body = MakeLabel(this, kBodyHeight, TextLabel::kSingleLine);
    costCaption = MakeLabel(this, kBodyHeight, TextLabel::kRightAligned);
    costValue = MakeLabel(this, kTitleHeight, TextLabel::kRightAligned);
    outageStatus = MakeLabel(this, kBodyHeight, TextLabel::kSingleLine);
    outageButton = AddChild<LabelButton>();
    // Armed with an expired timer, so the first Process writes the texts at once instead of
    // leaving the labels blank for half a second.
    refreshArmed = true;
    refreshTimer = 0.0;
}

void PlotInformation::Attach(const CitySnapshot* citySnapshot, GeneratorDlc* campaignMode) {
    // A null mode gives a null channel, and the panel then works without campaign state.
    Attach(citySnapshot, campaignMode, campaignMode != nullptr ? campaignMode->GetChannel() : nullptr);
}

void PlotInformation::Attach(const CitySnapshot* citySnapshot, GeneratorDlc* campaignMode,
                             const GeneratorDlcChannel* stateChannel) {
    city = citySnapshot;
    mode = campaignMode;
    channel = stateChannel;
}

const GeneratorDlcSnapshot* PlotInformation::State() const {
    // Asked for anew at each use rather than kept, so the readers here follow the channel's
    // current state.
    return channel != nullptr ? &channel->CurrentState() : nullptr;
}

void PlotInformation::BuildText() {
    // SetPlot and BuildText can be called from outside before OnInitialize has made the labels;
    // there is nothing to write to then.
    if (body == nullptr) {
        return;
    }
    if (!IsShowingPlot()) {
        if (city != nullptr) {
            body->SetText(campaign_ui::BuildCityText(city->population, city->capacity, city->consumptionRatio));
        } else {
            body->SetText(campaign_ui::BuildCityText(0.0, 0.0, 0.0));
        }
        return; // the cost column keeps its texts while it fades out
    }
    const GeneratorDlcSnapshot* state = State();
    // Demolition is offered only once the snapshot's storyFlag is set. Without a channel it is not
    // offered, and the cost column of a built plot stays hidden.
    const bool demolition = state != nullptr && state->storyFlag;
    const double buildingCost = city != nullptr ? city->buildingCost : 0.0;
    const campaign_ui::PlotInformationText text = campaign_ui::BuildPlotText(plot, demolition, buildingCost);
    body->SetText(text.body);
    costCaption->SetText(text.costCaption);
    costValue->SetText(text.costValue);
    hint->SetText(text.hint);
    // Hidden is separate from the fade: it removes the column for a plot with nothing to offer,
    // while the opacity set in Update handles the change between plot and city.
    costCaption->Hidden = !text.costShown;
    costValue->Hidden = !text.costShown;
    hint->Hidden = !text.costShown;
}

void PlotInformation::Process(float dt) {
    plotFade.Update(dt, IsShowingPlot() ? 1.0f : 0.0f);

    // Clamped to exactly 0, which is what makes the equality test below reliable.
    refreshTimer = std::fmax(refreshTimer - dt, 0.0);
    // A rebuild disarms the timer and the next frame reloads it. With dt = 0.25, frame 0 rebuilds,
    // frame 1 loads 0.5, frame 2 leaves 0.25, and frame 3 reaches 0 and rebuilds again.
    if (!refreshArmed) {
        refreshTimer = kRefreshPeriod;
        refreshArmed = true;
    }
    const bool refreshDue = refreshTimer == 0.0;
    if (refreshDue) {
        refreshArmed = false;
        BuildText();
    }

    // Runs before the click test, so the click is judged by the button state of this frame and not
    // of the last.
    RefreshOutage(refreshDue);
    if (outageButton->HitButton->Clicked && !outageButton->Disabled) {
        SendOutageRequest();
    }
}

void PlotInformation::RefreshOutage(bool statusDue) {
    const GeneratorDlcSnapshot* state = State();
    // The defaults are all false and zero, so without a channel the button below comes out
    // disabled.
    campaign_ui::OutageState outage;
    if (state != nullptr) {
        // Filled by position: the order must match the fields of OutageState, where several
        // neighbours are doubles that could be swapped unnoticed.
        outage = {state->outagePlanned,    state->outageStartsIn, state->canScheduleOutage,
                  state->outageInProgress, state->outageEndsIn,   state->outageCooldown};
    }
    // A planned outage keeps the button usable even when no new one may be scheduled, as it is
    // then the way to cancel.
    outageButton->Disabled = !(outage.canSchedule || outage.planned);
    outageButton->Caption = campaign_ui::OutageButtonCaption(outage.planned);
    // The line follows the texts' half-second rhythm, so a countdown steps instead of flickering.
    if (statusDue) {
        outageStatus->SetText(campaign_ui::OutageStatusText(outage));
    }
}

void PlotInformation::SendOutageRequest() {
    // No host (a headless view): the request has nowhere to go.
    if (app->host == nullptr) {
        return;
    }
    // The same request is sent for planning and for cancelling; the panel does not say which it
    // wants.
    app->PostToSimulation(new GeneratorDlcBridge::ScheduleOrCancelScheduledOutage(mode));
}

void PlotInformation::Update(float) {
    if (body == nullptr) {
        return;
    }
    const float c = plotTitle->TextHeight;
    const float d = c / 2;
    const float fade = plotFade.value;

    // Both titles lie on the same spot and their opacities add up to 1, so one fades into the
    // other. The bottom of the text is 1.5 title heights down, which leaves half a height of
    // margin above it.
    Place(plotTitle, bounds.x0 + d, bounds.y1 - 1.5f * c);
    Place(cityTitle, bounds.x0 + d, bounds.y1 - 1.5f * c);
    plotTitle->Opacity = fade;
    cityTitle->Opacity = 1.0f - fade;
    Place(body, bounds.x0 + d, bounds.y1 - 2 * c - body->TextHeight);
    // The body does not fade, because one label serves both plot and city and only its text is
    // exchanged.
    body->Opacity = 1.0f;

    const float right = bounds.x1 - d;
    // Uses the same formula as the body, and both have kBodyHeight, so the caption is level with
    // the body's first line: 0.005 + 0.0013 = 0.0063 below the top.
    const float captionY = bounds.y1 - 2 * c - costCaption->TextHeight;
    const float valueY = captionY - 1.5f * costValue->TextHeight;
    Place(costCaption, right, captionY);
    Place(costValue, right, valueY);
    Place(hint, right, valueY - 2.5f * hint->TextHeight);
    costCaption->Opacity = fade;
    costValue->Opacity = fade;
    hint->Opacity = 0.25f * fade;

    innerBounds = bounds;
    // The city form reaches half a title height lower than the given bounds, to make room for the
    // outage row. Render blends back to the plain bounds when a plot is shown.
    innerBounds.y0 -= d;
    const Bounds row{innerBounds.x0, innerBounds.y0, innerBounds.x1, innerBounds.y0 + kOutageRowHeight};
    // The row is 0.005 high and the inset is 0.00125 at the top and bottom, which leaves a button
    // 0.0025 high.
    const Bounds place = row.HorizontalSlice(kButtonFrom, 1.0f).Inset(d, d);
    outageButton->FitToRect(Bounds::FromRect(SnapRectToPixels(place.ToRect())), 0.0f, 0.0f, 1.0f);
    outageButton->TextSize = outageStatus->TextHeight;
    Place(outageStatus, innerBounds.x0 + d, place.CenterY() - outageStatus->TextHeight / 2);
    // The outage controls vanish at once when a plot is shown, without waiting for the fade, so
    // they cannot be clicked while the panel changes.
    outageButton->Hidden = IsShowingPlot();
    outageStatus->Hidden = IsShowingPlot();
}

void PlotInformation::Render() {
    const koMath::Vector g = app->GetColor(2);
    const float fade = plotFade.value;
    const float line = app->uiScale;
    outageButton->FrameThickness = line;
    for (TextLabel* label : {cityTitle, plotTitle, costValue, costCaption, hint, body, outageStatus}) {
        label->Color = g;
    }

    GeometryGenerator* geometry = GetGeometryGenerator();
    if (geometry == nullptr) {
        return;
    }
    geometry->StartShape();
    const Bounds inner = Bounds::FromRect(SnapRectToPixels(innerBounds.ToRect()));
    // Fade 0 gives the taller city outline and fade 1 the given bounds, so the bottom edge rises
    // as a plot appears.
    const Bounds outline = Blend(inner, bounds, fade);
    geometry->GenerateFrame({outline.CenterX(), outline.CenterY(), outline.Width(), outline.Height(), line, g});

    const float open = 1.0f - fade;
    // The cube makes the divider close quickly towards the centre: at a fade of 0.5 only an eighth
    // of its half-length is left. With a plot fully shown, or a panel narrower than the insets,
    // the result is not positive and no line is drawn.
    const float half = (outline.Width() / 2 - kDividerInset * plotTitle->TextHeight) * open * open * open;
    if (half > 0.0f) {
        const float y = innerBounds.y0 + kOutageRowHeight;
        const koMath::Vector faint{g.x, g.y, g.z, g.w * 0.3f * open};
        geometry->GenerateLine(
            {faint, faint, faint, outline.CenterX() - half, y, outline.CenterX() + half, y, 0.0f, line, 1, false});
    }
    // The frame is stronger for a plot: the factor is 0.25 in the city form and 0.5 in the plot
    // form, times the widget's own opacity.
    const float alpha = GetEffectiveOpacity() * 0.5f * (0.5f + 0.5f * fade);
    DrawWidgetShape(this, geometry->EndShape(), alpha, kFrameLayer, app->shaders.GetMainStageFlags());
}

} // namespace campaign
