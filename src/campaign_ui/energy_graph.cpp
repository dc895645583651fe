/*
 * Plots the city's past and forecast demand around a central "NOW", with a bracket showing how
 * long the stored reserve lasts. Process samples the snapshot, picks a grid step and eases the
 * axis; Update divides the widget into header, plot and label areas; Render draws the grid,
 * bracket and texts from both results. The eased axis limits and step index are the shared state,
 * so a change of scale glides instead of jumping. Sampling with snap set skips that easing.
 */
#include "campaign_ui/energy_graph.h"

#include "app/game_application.h"
#include "campaign/campaign_math.h"
#include "campaign/generator_dlc_channel.h"
#include "campaign_ui/text_format.h"
#include "graphics/geometry_generator.h"
#include "graphics/geometry_text_renderer.h"
#include "graphics/math_helpers.h"
#include "kos_color.h"
#include "scene/graph.h"
#include "ui/text_label.h"
#include "ui/widget_support.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace campaign {

namespace {

constexpr float kLabelTextHeight = 0.00125f;
constexpr float kHeaderTextHeight = 0.002f;
constexpr float kBracketTick = 0.0015f;
constexpr int32_t kGraphShapeLayer = 31;
constexpr int32_t kMarkerLayer = 33;
constexpr double kInertiaFadeStart = 3420.0; // game s: the label fades in between 57 and 60 minutes of reserve
constexpr double kInertiaFadeLength = 180.0;
constexpr const char* kHourLabels[5] = {"-24H", "-12H", "NOW", "+12H", "+24H"};

koMath::Vector Faded(koMath::Vector c, float alpha) {
    return {c.x, c.y, c.z, c.w * alpha};
}

// Estimates how many grid lines a step yields: a range of 40,000 at a step of 10,000 counts as 6.
// ChooseStep compares this number with its thresholds.
double LinesFor(double range, double step) {
    return range / step + 2.0;
}

} // namespace

EnergyGraph::EnergyGraph() {
    // Gives the eased values a defined state before OnInitialize sets their own rates and limits.
    for (SmoothedValue* s : {&inertiaTime, &stepIndex, &axisMin, &axisMax}) {
        s->Init(0.0f, 0.5f, -FLT_MAX, FLT_MAX);
    }
}

void EnergyGraph::OnInitialize() {
    demandLine = AddChild<Graph>();
    // This line holds history and forecast, the potential line the forecast half alone; Layout
    // therefore places the latter over the right half of the plot.
    demandLine->Initialize(2 * kHalfSamples);
    potentialLine = AddChild<Graph>();
    potentialLine->Initialize(kHalfSamples);
    potentialLine->GraphOpacity = 0.25f;
    inertiaTime.Init(0.0f, 1.0f, 0.0f, static_cast<float>(kMaxInertia));
    stepIndex.Init(0.0f, 0.1f, -FLT_MAX, FLT_MAX);
    axisMin.Init(0.0f, 2.0f, 0.0f, 100000.0f);
    axisMax.Init(0.0f, 2.0f, 0.0f, 100000000.0f);
    inertiaLabel = AddChild<TextLabel>();
    inertiaLabel->SetText("INERTIA");
    inertiaLabel->SetTextHeight(kLabelTextHeight);
    inertiaLabel->LayoutMode = TextLabel::kRightAligned;
    inertiaLabel->Relayout = true;
    inertiaLabel->Opacity = 0.0f;
}

void EnergyGraph::SetSize(float newWidth, float newHeight) {
    // Negative, NaN and infinite sizes become 0, and Render draws nothing at size 0.
    width = std::isfinite(newWidth) ? std::max(newWidth, 0.0f) : 0.0f;
    height = std::isfinite(newHeight) ? std::max(newHeight, 0.0f) : 0.0f;
}

void EnergyGraph::Process(float dt) {
    RefreshData(dt, false);
}

void EnergyGraph::Update(float) {
    Layout();
}

const GeneratorDlcSnapshot* EnergyGraph::Snapshot() const {
    return channel != nullptr ? &channel->CurrentState() : nullptr;
}

// Picks a ladder index with some slack so the grid does not flip between two steps. The present
// step stays while it yields 5.5 to 9.5 lines. At a range of 80,000 a step of 10,000 yields 10,
// which is too many; a step of 20,000 would yield 6 and qualify.
int32_t EnergyGraph::ChooseStep(double range, int32_t presentIndex, bool snap) {
    const int32_t present = std::clamp(presentIndex, 0, static_cast<int32_t>(kStepLadder.size()) - 1);
    const double nowLines = LinesFor(range, kStepLadder[present]);
    for (int32_t i = 0; i < static_cast<int32_t>(kStepLadder.size()); ++i) {
        // Candidates must stay below 7.5 lines, and the search from the finest step takes the
        // first that fits. The negated test also skips a NaN estimate.
        if (!(LinesFor(range, kStepLadder[i]) < 7.5)) {
            continue;
        }
        // Without snap, too many lines can only lead to a higher index and too few to a lower one.
        // Snap lifts that direction rule but keeps the line thresholds.
        const bool tooMany = (snap || i > present) && nowLines > 9.5;
        const bool tooFew = (snap || i < present) && nowLines < 5.5;
        if (tooMany || tooFew) {
            return i;
        }
    }
    return kNoStepChange;
}

// Widens the range by the margin, rounds outwards to whole steps and adds half a step, which keeps
// the outermost grid lines off the edges. If the widened range is 23,000 to 41,000 and the step
// 10,000, the axis runs from 15,000 to 55,000. The low end can be as small as -step/2; step must
// not be 0.
void EnergyGraph::AxisBounds(double lo, double hi, double step, double* low, double* high) {
    *low = std::floor(std::max(0.0, lo - kAxisMargin) / step) * step - step / 2.0;
    *high = std::ceil((hi + kAxisMargin) / step) * step + step / 2.0;
}

// One minus the distance from the eased index to the closest ladder step that divides v. At index
// 1.25 a multiple of step 1 but of no coarser step gets 0.75, while a multiple of the finest step
// alone gets -0.25; callers treat 0 and below as invisible.
float EnergyGraph::GridVisibility(int64_t v, float index) {
    float nearest = std::fabs(index); // every multiple of the finest step qualifies for index 0
    for (int32_t k = 1; k < static_cast<int32_t>(kStepLadder.size()); ++k) {
        if (v % static_cast<int64_t>(kStepLadder[k]) == 0) {
            nearest = std::min(nearest, std::fabs(index - static_cast<float>(k)));
        }
    }
    return 1.0f - nearest;
}

void EnergyGraph::RefreshData(float dt, bool snap) {
    const GeneratorDlcSnapshot* s = Snapshot();
    // Without a snapshot the last samples and axis stay as they are.
    if (s == nullptr) {
        return;
    }
    const CityState& town = s->city.state;
    values.clear();
    potential.clear();
    // History goes in first and the forecast follows in the same list, which puts the present in
    // the middle; Render's marker relies on that.
    town.SampleDemandHistory(kHalfSamples, values);
    town.SampleDemandForecast(kHalfSamples, kForecastSpan, values, true);
    town.SampleDemandForecast(kHalfSamples, kForecastSpan, potential, false);
    shownDemand = s->city.demand;

    double lo = 0.0;
    double hi = 0.0;
    bool any = false;
    // Both lines share one axis, so the extremes cover both lists. Non-finite samples are skipped,
    // and if none remain lo and hi stay 0.
    for (const std::vector<double>* list : {&values, &potential}) {
        for (double v : *list) {
            if (!std::isfinite(v)) {
                continue;
            }
            lo = any ? std::min(lo, v) : v;
            hi = any ? std::max(hi, v) : v;
            any = true;
        }
    }

    // Normally the step is chosen for the axis as currently shown, so the grid matches the picture
    // while it eases. A snap has no picture to follow and uses the data's own range.
    const double range = snap ? hi - lo : static_cast<double>(axisMax.value) - static_cast<double>(axisMin.value);
    // Taken from the target, not the value, so a step change still in progress is not mistaken for
    // a different present step.
    const int32_t present =
        std::clamp(static_cast<int32_t>(std::floor(stepIndex.target)), 0, static_cast<int32_t>(kStepLadder.size()) - 1);
    double step = kStepLadder[present];
    const int32_t chosen = ChooseStep(range, present, snap);
    if (chosen != kNoStepChange) {
        stepIndex.target = stepIndex.ClampTarget(static_cast<float>(chosen));
        if (snap) {
            stepIndex.value = stepIndex.target;
        }
        step = kStepLadder[chosen];
    }

    double low = 0.0;
    double high = 0.0;
    // Uses the newly chosen step at once, so axis and grid head for the same layout.
    AxisBounds(lo, hi, step, &low, &high);
    axisMin.target = axisMin.ClampTarget(static_cast<float>(low));
    axisMax.target = axisMax.ClampTarget(static_cast<float>(high));
    if (snap) {
        axisMin.value = axisMin.target;
        axisMax.value = axisMax.target;
    }

    demandLine->Clear();
    potentialLine->Clear();
    demandLine->SetRange(axisMin.value, axisMax.value);
    potentialLine->SetRange(axisMin.value, axisMax.value);
    for (double v : values) {
        demandLine->AddSample(v);
    }
    for (double v : potential) {
        potentialLine->AddSample(v);
    }

    stepIndex.Update(dt, stepIndex.target);
    axisMin.Update(dt, axisMin.target);
    axisMax.Update(dt, axisMax.target);

    // A forecast that is not finite counts as no reserve, so the bracket shrinks and the label
    // fades out.
    const double reserve = std::isfinite(s->runOutForecast) ? std::clamp(s->runOutForecast, 0.0, kMaxInertia) : 0.0;
    inertiaTime.target = inertiaTime.ClampTarget(static_cast<float>(reserve));
    if (snap) {
        inertiaTime.value = inertiaTime.target;
    }
    inertiaTime.Update(dt, inertiaTime.target);
    // The label is invisible at 3420 s, half faded in at 3510 s and full at 3600 s.
    inertiaLabel->Opacity =
        static_cast<float>(SmoothStep((inertiaTime.value - kInertiaFadeStart) / kInertiaFadeLength));
}

// Slices nest: the header takes the top 20 percent and the hour labels a tenth of the rest, or 8
// percent. That leaves the plot 72 percent of the height and, beside the label column, 95 percent
// of the width.
void EnergyGraph::Layout() {
    const Bounds whole{-width / 2, -height / 2, width / 2, height / 2};
    headerRect = whole.VerticalSlice(0.8f, 1.0f);
    const Bounds chart = whole.VerticalSlice(0.0f, 0.8f);
    const Bounds upper = chart.VerticalSlice(0.1f, 1.0f);
    labelColumn = upper.HorizontalSlice(0.0f, 0.05f);
    labelRow = chart.VerticalSlice(0.0f, 0.1f).HorizontalSlice(0.05f, 1.0f);
    plotRect = upper.HorizontalSlice(0.05f, 1.0f);

    demandLine->Width = plotRect.Width();
    demandLine->Height = plotRect.Height();
    demandLine->transform.SetPosition(PlanePoint(plotRect.CenterX(), plotRect.CenterY()));
    const Bounds future = plotRect.HorizontalSlice(0.5f, 1.0f);
    potentialLine->Width = future.Width();
    potentialLine->Height = future.Height();
    potentialLine->transform.SetPosition(PlanePoint(future.CenterX(), future.CenterY()));
}

void EnergyGraph::Render() {
    GeometryGenerator* geometry = GetGeometryGenerator();
    if (geometry == nullptr || width <= 0.0f || height <= 0.0f) {
        return;
    }
    const koMath::Vector c = app->GetColor(2);
    const float pixel = app->uiScale;
    const float opacity = GetEffectiveOpacity();
    GeometryTextRenderer* text = GetTextRenderer();
    // Adds to the shape that is currently open, in the widget's own coordinates, so it may be
    // called only between StartShape and EndShape.
    auto line = [&](float x0, float y0, float x1, float y1, koMath::Vector color, float thickness) {
        geometry->GenerateLine({color, color, color, x0, y0, x1, y1, 0.0f, thickness, 1, false});
    };
    // Texts do not go through DrawWidgetShape, which receives the opacity as an argument, so the
    // widget's opacity is multiplied in here.
    auto setTextColor = [&](float alpha) {
        if (text != nullptr) {
            text->Color = koColor::LinearToSrgbPacked(Faded(c, alpha * opacity));
        }
    };
    ApplyObjectTransform();
    geometry->StartShape();

    // Inertia bracket from "NOW" to the end of the stored rotation's reserve.
    const float now = NowX();
    // The fraction of the largest reserve: half of kMaxInertia gives a bracket of half its full
    // length.
    const float reach = static_cast<float>(std::clamp(inertiaTime.value / kMaxInertia, 0.0, 1.0));
    // The full bracket stops 0.0015 short of the plot's right edge; a plot too narrow for that gap
    // gets length 0.
    const float bracket = std::max(plotRect.Width() / 2 - 0.0015f, 0.0f) * reach;
    const float bracketY = plotRect.y0 + 0.95f * plotRect.Height();
    const float tick = app->SnapSizeEven(kBracketTick, 2) / 4;
    line(now, bracketY, now + bracket, bracketY, c, pixel);
    line(now, bracketY - tick, now, bracketY + tick, c, pixel);
    line(now + bracket, bracketY - tick, now + bracket, bracketY + tick, c, pixel);
    line(now + bracket + pixel, labelRow.y1, now + bracket + pixel, headerRect.y0, c, pixel);
    inertiaLabel->transform.SetPosition(PlanePoint(now - 0.001f, bracketY - kLabelTextHeight / 2));
    inertiaLabel->Color = c;

    // Horizontal grid: lines of every ladder step, each fading with its distance from the eased step index.
    const double lower = axisMin.value;
    const double upper = axisMax.value;
    const double span = upper - lower;
    // The labels' positions divide by the span, so an axis that has not opened yet draws no
    // horizontal grid.
    if (span > 0.0) {
        const int64_t first = static_cast<int64_t>(std::ceil(lower / kFinestStep));
        const int64_t last = static_cast<int64_t>(std::floor(upper / kFinestStep));
        // Visits all multiples of the finest step in view and lets GridVisibility decide which
        // show. Starting at 0 or above avoids lines for negative demand.
        for (int64_t k = std::max<int64_t>(first, 0); k <= last; ++k) {
            const int64_t v = k * static_cast<int64_t>(kFinestStep);
            const float g = GridVisibility(v, stepIndex.value);
            if (g <= 0.0f) {
                continue;
            }
            const float t = static_cast<float>((static_cast<double>(v) - lower) / span);
            // Lines fade over the outer 5 percent at both ends, so they do not pop in or out as
            // the axis moves: t = 0.025 and t = 0.975 both give 0.5.
            const float fade = std::clamp(t / 0.05f, 0.0f, 1.0f) - std::clamp((t - 0.95f) / 0.05f, 0.0f, 1.0f);
            if (fade <= 0.0f) {
                continue;
            }
            const float y = plotRect.y0 + t * plotRect.Height();
            line(labelColumn.x1, y, width / 2, y, Faded(c, 0.25f * fade * g), pixel);
            setTextColor(fade * g);
            // Axis values are a thousand times the shown unit, as with the header's demand: 20,000
            // is labelled 20.
            const std::string label = campaign_ui::FormatGrouped(v / 1000, ",");
            DrawTextLinesRightAligned(label,
                                      transform.LocalToWorld(PlanePoint(labelColumn.x0 + 0.75f * labelColumn.Width(),
                                                                        y - kLabelTextHeight / 2)),
                                      kLabelTextHeight, text);
        }
    }

    // Vertical grid every 6 hours; "NOW" is drawn by the header's line.
    for (int32_t i = 0; i <= 8; ++i) {
        const float x = labelRow.x0 + static_cast<float>(i) / 8.0f * labelRow.Width();
        if (i != 4) {
            // Strength follows the interval: 0.75 at the two 24-hour ends, 0.25 at 12 hours and
            // 0.05 at the 6-hour lines between.
            const float alpha = (i % 4 == 0) ? 0.75f : (i % 2 == 0 ? 0.25f : 0.05f);
            line(x, plotRect.y0, x, plotRect.y1, Faded(c, alpha), pixel);
        }
        if (i % 2 == 0) {
            setTextColor(1.0f);
            // Even i from 0 to 8 map to the five labels; i = 4 gives index 2, "NOW".
            DrawTextLinesAt(kHourLabels[i / 2],
                            transform.LocalToWorld(PlanePoint(x, labelRow.CenterY() - kLabelTextHeight)),
                            kLabelTextHeight, text);
        }
    }

    // Header: from "NOW" up and across to the present demand.
    const float headerY = headerRect.CenterY();
    const float endX = headerRect.CenterX() + 0.01f;
    // One pixel: a leader as wide as the text is tall would cover the present point and the grid.
    const float lineWidth = pixel;
    line(now, labelRow.y1, now, headerY, c, lineWidth);
    line(now - lineWidth / 2, headerY, endX, headerY, c, lineWidth);
    const int64_t kilowatts = campaign_ui::RoundToWhole(shownDemand / 1000.0);
    setTextColor(1.0f);
    DrawTextAt(campaign_ui::FormatGrouped(kilowatts, ",") + " KW",
               transform.LocalToWorld(PlanePoint(endX + 0.001f, headerY - kHeaderTextHeight / 2)), kHeaderTextHeight,
               text);
    DrawWidgetShape(this, geometry->EndShape(), opacity, kGraphShapeLayer, GetStageFlags(*this));

    // The present value: the demand line's middle sample.
    if (demandLine->GetCount() > 0) {
        // SamplePoint answers in world space while the circles are generated in the widget's,
        // hence the conversion.
        const koMath::Vector at = transform.WorldToLocal(demandLine->SamplePoint(0.5));
        // A second shape, because the marker goes on a layer of its own, apart from the grid. The
        // wide circle is generated before the smaller one, which forms its centre.
        geometry->StartShape();
        geometry->GenerateCircle({at.x, at.y, 0.002f, 0.0001f, 0.05f, 0.5f, app->GetColor(8)});
        geometry->GenerateCircle({at.x, at.y, 0.001f, 0.0001f, 0.05f, 0.5f, c});
        DrawWidgetShape(this, geometry->EndShape(), opacity, kMarkerLayer, GetStageFlags(*this));
    }
}

} // namespace campaign
