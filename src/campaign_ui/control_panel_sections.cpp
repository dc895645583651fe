// The control panel's drawn sections: the approval meter (and its layout), the energy-demand section with the
// price rows and the outage banner, and the finances section.
#include "app/game_application.h"
#include "campaign/campaign_math.h"
#include "campaign/generator_dlc_channel.h"
#include "campaign_ui/control_panel.h"
#include "graphics/geometry_generator.h"
#include "graphics/math_helpers.h"
#include "ui/button.h"
#include "ui/grid_layout.h"
#include "ui/text_label.h"

#include <algorithm>
#include <cmath>

namespace campaign {

namespace {

// Lays out and draws the approval meter, the energy-demand section with its outage banner, and the
// finances. LayoutApproval computes the meter's rectangles, blended between a compact and an
// opened arrangement by the details smoother, and stores them in sections; DrawApproval reads them
// back, so the layout has to run first. The other two sections work out their positions while
// drawing, from the area they are given. Labels are only placed and coloured here: their text, and
// the smoothers behind the fades and colours, come from UpdateTexts.
constexpr float kBarGap = 0.003f;      // between the approval bars
constexpr float kDetailsShare = 0.24f; // of the meter band, below the bars when the details are open
constexpr float kDetailTextHeight = 0.001575f;
constexpr float kUnitTextHeight = 0.001575f;
constexpr float kDividerOverhang = 0.0015f;
constexpr int32_t kDashes = 61;

koMath::Vector SectionWithAlpha(koMath::Vector c, float a) {
    return {c.x, c.y, c.z, c.w * a};
}

float LerpSection(float a, float b, float t) {
    return a + (b - a) * t;
}

// Blends edge by edge, so at t = 0 and t = 1 the result matches a and b up to rounding, and
// pixel-snapped inputs give a practically snapped result at rest.
Bounds LerpBounds(const Bounds& a, const Bounds& b, float t) {
    return {LerpSection(a.x0, b.x0, t), LerpSection(a.y0, b.y0, t), LerpSection(a.x1, b.x1, t),
            LerpSection(a.y1, b.y1, t)};
}

// A band of a rectangle between two distances below its top, full width.
Bounds BandBelowTop(const Bounds& r, float from, float to) {
    // Local y grows upwards, so the larger distance gives the lower edge: from 0.002 to 0.005
    // below a top of 0.030 is y 0.025 to 0.028.
    return ControlPanel::Ordered({r.x0, r.y1 - to, r.x1, r.y1 - from});
}

} // namespace

void ControlPanel::LayoutApproval(const Bounds& area) {
    // Rows 2 to 9 of ten, counted from the top. The tenth above them is left for the bar letters
    // and the topmost one for the title, both drawn by DrawApproval.
    const Bounds band = Ordered(GridLayout{1, 10}.GetCellRect(area, 0.0f, 2.0f, 1.0f, 8.0f).Inset(kMargin, 0.0f));
    Bounds detailed = band;
    // Opening the details lifts the bars' lower edge by 24% of the band; the top stays where it
    // is.
    detailed.y0 = std::min(band.y0 + kDetailsShare * band.Height(), band.y1);

    struct Arrangement {
        Bounds meter;
        std::array<Bounds, 4> bars;
        float zero = 0.0f;
    };
    // Computes the complete meter for one resting state. It runs for both states on every layout,
    // so the blend below has two finished arrangements to work between.
    auto arrange = [&](const Bounds& a) {
        Arrangement out;
        out.meter = Ordered({a.x0, std::min(a.y0 + kGap, a.y1), a.x1, a.y1});
        const Bounds& m = out.meter;
        // Four gaps are subtracted although the bars are packed from the left with only two
        // between the first three; the rest widens the space before the fourth. For a width of
        // 0.052, b is 0.010, the third bar ends at 0.036 and the fourth starts at 0.042.
        const float b = std::max((m.Width() - 4 * kBarGap) / 4, 0.0f);
        for (int32_t i = 0; i < 3; ++i) {
            const float x0 = m.x0 + static_cast<float>(i) * (b + kBarGap);
            out.bars[i] = {x0, m.y0, x0 + b, m.y1};
        }
        // Anchored to the right edge, which sets the fourth bar apart. The separator at 75% of the
        // meter, 0.039 in the example above, falls in the middle of that double gap.
        out.bars[3] = {std::max(m.x1 - b, m.x0), m.y0, m.x1, m.y1};
        for (Bounds& bar : out.bars) {
            bar = Ordered(Bounds::FromRect(SnapRectToPixels(bar.ToRect())));
        }
        // The four bars share their vertical extent, so the first bar's centre serves as the zero
        // line for all of them.
        out.zero = SnapPointToPixels(PlanePoint(0.0f, out.bars[0].CenterY())).y;
        return out;
    };
    // Snapping happens inside each arrangement and not after the blend: the bars are sharp at rest
    // and glide in between instead of jumping pixel by pixel.
    const Arrangement compact = arrange(band);
    const Arrangement open = arrange(detailed);
    const float v = detailsSmoother.value;
    sections.meter = LerpBounds(compact.meter, open.meter, v);
    sections.barArea = LerpBounds(band, detailed, v);
    for (int32_t i = 0; i < 4; ++i) {
        sections.bars[i] = LerpBounds(compact.bars[i], open.bars[i], v);
    }
    sections.zeroLineY = LerpSection(compact.zero, open.zero, v);

    // Details band: three rows above the divider, the migration row below it.
    const float m = band.y0;
    const float o = detailed.y0;
    const float quarter = 0.25f * (o - m);
    // The two 0.0015 offsets keep a 0.003 strip free around the divider. If the band is too low
    // for that, Ordered collapses the rectangle instead of letting it invert.
    const Bounds upper = Ordered({band.x0, m + quarter + 0.0015f, band.x1, o});
    const Bounds lower = Ordered({band.x0, m, band.x1, m + quarter - 0.0015f});
    sections.dividerY = SnapPointToPixels(PlanePoint(0.0f, (upper.y0 + lower.y1) / 2)).y;
    // The fourth power holds the texts back until the band is nearly open: 0.06 at v = 0.5, 0.41
    // at v = 0.8. They sit at their final places from the start, where the bars still stand, so a
    // linear fade would show them overlapping.
    const float opacity = v * v * v * v;
    for (int32_t i = 0; i < 4; ++i) {
        TextLabel* caption = approvalCaptions[i];
        TextLabel* value = valueLabels[kAffordability + i]->ChildLabel;
        float y = 0.0f;
        if (i < 3) {
            const Bounds row = GridLayout{1, 3}.GetCellRect(upper, 0.0f, static_cast<float>(i));
            y = row.y0;
        } else {
            y = lower.y1 - kDetailTextHeight;
        }
        PlaceLabel(caption, band.x0, y, kDetailTextHeight, textColor);
        PlaceLabel(value, band.x1, y, kDetailTextHeight, textColor);
        caption->Opacity = opacity;
        value->Opacity = opacity;
    }

    // The whole meter is the toggle.
    Bounds hit = sections.meter.Inset(-kMargin, -kMargin);
    hit = Ordered(hit);
    approvalToggle->Width = hit.Width();
    approvalToggle->Height = hit.Height();
    approvalToggle->transform.SetPosition(PlanePoint(hit.CenterX(), hit.CenterY()));
}

void ControlPanel::DrawApproval(const Bounds& area) {
    GeometryGenerator* geometry = GetGeometryGenerator();
    const CitySnapshot* city = Snapshot() != nullptr ? &Snapshot()->city : nullptr;
    const float pixel = Pixel();
    const float v = detailsSmoother.value;
    const Bounds title = area.VerticalSlice(0.9f, 1.0f);
    DrawTextLinesInBox("APPROVAL", title.ToRect(), kTitleTextHeight);

    constexpr const char* kBarCaptions[4] = {"A", "R", "P", "M"};
    for (int32_t i = 0; i < 4; ++i) {
        const Bounds& bar = sections.bars[i];
        DrawTextLinesInBox(kBarCaptions[i], Ordered({bar.x0, bar.y1, bar.x1, title.y0}).ToRect(), kBodyTextHeight);
        geometry->GenerateFrame({bar.CenterX(), bar.CenterY(), bar.Width(), bar.Height(), pixel, textColor});
    }
    const Bounds& meter = sections.meter;
    const float separatorX = meter.x0 + 0.75f * meter.Width();
    DrawRule(separatorX, title.y0, separatorX, sections.barArea.y0, dimColor);
    const float centre = 0.0f; // the panel's centre line
    // Both ends start at the centre line and move outwards with v, so the divider grows from
    // nothing to its full width while it fades in.
    DrawRule(centre + (meter.x0 - kDividerOverhang - centre) * v, sections.dividerY,
             centre + (meter.x1 + kDividerOverhang - centre) * v, sections.dividerY, SectionWithAlpha(dimColor, v));

    // Without a snapshot the frames, letters and rules are still drawn, just without fills.
    if (city != nullptr) {
        const CityMood& mood = city->state.mood;
        const double components[4] = {mood.priceMood, mood.powerMood, mood.townsfolkMood, mood.approval};
        for (int32_t i = 0; i < 4; ++i) {
            const Bounds& bar = sections.bars[i];
            // A non-finite component is shown as 0, and clamping keeps the fill inside its frame.
            const float c =
                static_cast<float>(std::isfinite(components[i]) ? std::clamp(components[i], -1.0, 1.0) : 0.0);
            const float k = app->SnapSize(0.225f * bar.Width(), 1) + pixel / 2;
            Bounds inner{bar.x0 + k, bar.y0 + k, bar.x1 - k, bar.y1 - k};
            // On a very narrow or low bar the inset could turn the rectangle inside out, so a
            // minimum of k / 2 keeps both sizes from going negative.
            inner.x1 = std::max(inner.x1, inner.x0 + k / 2);
            inner.y1 = std::max(inner.y1, inner.y0 + k / 2);
            const float j = inner.Height();
            const float zero = sections.zeroLineY;
            float from = 0.0f;
            float to = 0.0f;
            koMath::Vector colour;
            // The inner height stands for -1 to 1 with 0 halfway: c = 0.5 fills from the zero line
            // up to 75% of the height, c = -0.5 from the line down to 25%. The half pixel keeps
            // the fill clear of the zero line.
            if (c < 0.0f) {
                from = bar.y0 + k + j * (c + 1.0f) / 2;
                to = zero - pixel / 2;
                colour = app->GetColor(7);
            } else {
                from = zero + pixel / 2;
                to = bar.y0 + k + j * (0.5f + 0.5f * c);
                colour = app->GetColor(11);
            }
            // Near 0 the half pixel is more than the fill's own height, which would turn the line
            // upside down; nothing is drawn then.
            if (to > from) {
                geometry->GenerateLine({colour, colour, colour, inner.CenterX(), from, inner.CenterX(), to, 0.0f,
                                        inner.Width(), 1, false});
            }
        }
    }
    const std::array<Bounds, 4>& bars = sections.bars;
    // The zero line is drawn in two pieces, leaving the gap around the vertical separator open. It
    // comes after the fills so that they cannot cover it.
    DrawRule(bars[0].x0 - kDividerOverhang, sections.zeroLineY, bars[2].x1 + kDividerOverhang, sections.zeroLineY,
             dimColor);
    DrawRule(bars[3].x0 - kDividerOverhang, sections.zeroLineY, bars[3].x1 + kDividerOverhang, sections.zeroLineY,
             dimColor);
}

void ControlPanel::DrawEnergyDemand(const Bounds& e) {
    GeometryGenerator* geometry = GetGeometryGenerator();
    const GeneratorDlcSnapshot* s = Snapshot();
    const float pixel = Pixel();
    const float he = e.Height();
    const float we = e.Width();
    const float a = alertSmoother.value;

    DrawTextInBox("ENERGY DEMAND", e.VerticalSlice(0.875f, 1.0f).ToRect(), kTitleTextHeight, kMargin);
    // Height of the price block at the bottom, a quarter of the area less 0.004. An area 0.040
    // high gives q = 0.006, and the rows then start 0.0027, 0.00135 and 0 above the lower edge.
    const float q = std::max(he / 4 - 0.004f, 0.0f);
    DrawRule(e.x0 + kMargin, e.y0 + q + 0.00125f, e.x1 - kMargin, e.y0 + q + 0.00125f,
             SectionWithAlpha(dimColor, 0.25f));

    // Price rows: PREMIUM above FINAL PRICE above FAIR MARKET PRICE.
    struct Row {
        ValueLabel value;
        int32_t caption;
        float y;
        float height;
    };
    // The second number indexes priceCaptions and priceUnits, whose order (fair market, premium,
    // final) differs from the order on screen.
    const Row rows[3] = {{kPremium, 1, e.y0 + 0.45f * q, kBodyTextHeight},
                         {kFinalPrice, 2, e.y0 + 0.225f * q, kSmallTextHeight},
                         {kFairMarketPrice, 0, e.y0, kSmallTextHeight}};
    for (const Row& row : rows) {
        PlaceLabel(priceCaptions[row.caption], e.x0 + kMargin, row.y, row.height, textColor);
        PlaceLabel(valueLabels[row.value]->ChildLabel, e.x0 + 0.85f * we - 0.001f, row.y, row.height, textColor);
        PlaceLabel(priceUnits[row.caption], e.x0 + 0.85f * we, row.y, kUnitTextHeight, textColor);
    }

    // Outage banner above the panel: slides up and fades in with the alert.
    Bounds strip = Bounds::FromRect(SnapRectToPixels({e.x0, e.y1 + 0.004f, e.x1, e.y1 + 0.01f}));
    strip.y0 -= (1.0f - a) * kGap;
    strip.y1 -= (1.0f - a) * kGap;
    geometry->GenerateFrame(
        {strip.CenterX(), strip.CenterY(), strip.Width(), strip.Height(), pixel, SectionWithAlpha(textColor, a)});
    const koMath::Vector band = app->GetColor(3);
    const koMath::Vector shade{0.0f, 0.0f, 0.0f, band.w * 0.5f * a};
    // The fill is inset by half the frame's line width at each end and made one pixel thinner, so
    // it stays within the frame.
    const float left = strip.x0 + pixel / 2;
    const float right = std::max(strip.x1 - pixel / 2, left);
    const float thickness = std::max(strip.Height() - pixel, 0.0f);
    geometry->GenerateLine(
        {shade, shade, shade, left, strip.CenterY(), right, strip.CenterY(), 0.0f, thickness, 1, false});
    float g = 0.0f;
    if (s != nullptr) {
        if (s->outageInProgress) {
            // For a scheduled outage the bar is the share still to come: with 28800 s left of the
            // 115200 s window, g is 0.25. More than a whole window left counts as 1.
            g = static_cast<float>(Clamp01(s->outageEndsIn / kOutageWindow));
        } else {
            g = s->outage ? 1.0f : 0.0f;
        }
    }
    // Stored for GetAlertProgress. It follows the snapshot directly, so when the outage ends the
    // bar vanishes at once while the rest of the banner fades with the smoother.
    alertProgress = g;
    if (g > 0.0f) {
        const float dark = static_cast<float>(SmoothStep(app->GetDarkModeBlend()));
        const koMath::Vector h = app->GetColor(8);
        // The first channel rises to three times its value as dark mode blends in fully; the other
        // two stay unchanged.
        const koMath::Vector progress{h.x * (1.0f + 2.0f * dark), h.y, h.z, h.w * 0.6f * a};
        // The left end is fixed and the right end moves towards it as g falls, so the bar shrinks
        // to the left.
        geometry->GenerateLine({progress, progress, progress, left, strip.CenterY(), (1.0f - g) * left + g * right,
                                strip.CenterY(), 0.0f, thickness, 1, false});
    }
    const koMath::Vector fg = app->GetColor(2);
    TextLabel* alert = valueLabels[kAlert]->ChildLabel;
    PlaceLabel(alert, strip.CenterX(), strip.y0 + strip.Height() / 4, strip.Height() / 2,
               {0.75f * fg.x + 0.25f, 0.75f * fg.y + 0.25f, 0.75f * fg.z + 0.25f, 0.75f * fg.w + 0.25f});
    alert->Opacity = a;
}

void ControlPanel::DrawBankIcon(const Bounds& row) {
    GeometryGenerator* geometry = GetGeometryGenerator();
    const float pixel = Pixel();
    // The icon takes 90% of the largest square that fits the row. Dividing by 0.9 again in cx
    // centres it in the full square, so the spare tenth is split between both sides.
    const float side = std::max(std::min(row.Height(), row.Width() - kMargin), 0.0f) * 0.9f;
    const float cx = row.x0 + kMargin + side / 0.9f / 2;
    const float cy = row.CenterY();
    const Bounds icon{cx - side / 2, cy - 0.4f * side, cx + side / 2, cy + 0.4f * side};
    const float third = icon.Width() / 3;
    // A twentieth of the icon's width is taken off each side of a column, which leaves gaps of a
    // tenth between neighbours.
    const float columnWidth = std::max(third - 2 * 0.05f * icon.Width(), 0.0f);
    const float columnsTop = icon.y0 + 0.6f * icon.Height();
    for (int32_t i = 0; i < 3; ++i) {
        const float x = icon.x0 + (static_cast<float>(i) + 0.5f) * third;
        geometry->GenerateLine(
            {textColor, textColor, textColor, x, icon.y0, x, columnsTop, 0.0f, columnWidth, 1, false});
    }
    const float roofCentre = icon.y0 + 0.875f * icon.Height();
    // A trapezoid with one width at 0 is a triangle. Centred at 87.5% and a quarter of the height
    // tall, it spans the icon's top quarter, plus a pixel, and leaves a gap above the columns,
    // which end at 60%.
    geometry->GenerateTrapezoid(
        {icon.CenterX(), roofCentre, 0.0f, 0.25f * icon.Height() + pixel, 1.1f * icon.Width(), 0.0f, textColor});
}

void ControlPanel::DrawFinances(const Bounds& f) {
    GeometryGenerator* geometry = GetGeometryGenerator();
    // Row 0 of six holds the title; the block K of rows 1-3 below it is measured in eighths, the funds row taking
    // its top two. The rows under the funds row reach 8.5 eighths down, and on the campaign scene's panel they came
    // closer together than their text is high: they keep their places relative to each other but are spread over
    // the whole rest of the area, down to its lower edge. The funds row and its icon keep their size.
    const GridLayout rows{1, 6};
    const Bounds title = rows.GetCellRect(f, 0.0f, 0.0f);
    const Bounds k = rows.GetCellRect(f, 0.0f, 1.0f, 1.0f, 3.0f);
    const float eighth = k.Height() / 8;
    PlaceLabel(financesCaption, title.x0 + kMargin, title.CenterY() - kTitleTextHeight / 2, kTitleTextHeight,
               textColor);

    // Funds: the bank icon, then the figure, which swells and shrinks with the bounce spring.
    const Bounds fundsRow = BandBelowTop(k, 0.0f, 2 * eighth);
    const float r = fundsRow.Height();
    const float p = static_cast<float>(bounceSpring.position);
    // The spring's position maps to a scale around the title height: 0 gives 0.98, 0.5 gives 1 and
    // 1 gives 1.02. Subtracting half of this height below keeps the figure centred while it
    // bounces.
    const float fundsHeight = kTitleTextHeight * (0.98f * (1.0f - p) + 1.02f * p);
    PlaceLabel(valueLabels[kFunds]->ChildLabel, fundsRow.x0 + 1.25f * r + kMargin, fundsRow.CenterY() - fundsHeight / 2,
               fundsHeight, GetFundsColor());
    DrawBankIcon(fundsRow);

    // Depth below K's top of a row under the funds row: its eighths below the funds row stretched so that the
    // lowest row, which ends 8.5 eighths down, ends at the area's lower edge.
    const float under = 8.5f * eighth - r;
    // An area without height makes the divisor 0, in which case the rows are left unstretched.
    const float stretch = under > 0.0f ? (fundsRow.y0 - f.y0) / under : 1.0f;
    // Only the part below the funds row is stretched: depth(2) stays at 2 eighths, while with a
    // stretch of 1.5 depth(4.5) becomes 2 + 2.5 * 1.5 = 5.75 eighths. Positions under the funds
    // row must go through this, or they no longer line up with the others.
    const auto depth = [&](float eighths) { return r + (eighths * eighth - r) * stretch; };

    // Gross profit with its change marker.
    const Bounds profitRow = BandBelowTop(k, depth(2.5f), depth(3.5f));
    PlaceLabel(profitCaption, profitRow.x0 + kMargin, profitRow.CenterY() - kBodyTextHeight / 2, kBodyTextHeight,
               textColor);
    const koMath::Vector at{profitRow.x0 + 0.76f * profitRow.Width() - 0.0005f, profitRow.CenterY() - 0.0014f, 0.0f,
                            1.0f};
    PlaceLabel(valueLabels[kProfit]->ChildLabel, at.x, at.y, kBodyTextHeight,
               LerpColor(app->GetColor(7), textColor, profitSignSmoother.value));
    PlaceLabel(profitUnit, profitRow.x0 + 0.76f * profitRow.Width() + 0.0005f, at.y, kUnitTextHeight, textColor);
    const float u = 0.75f * kBodyTextHeight;
    const float c = changeSignSmoother.value;
    const float z = changeZeroSmoother.value;
    // The inner blend picks the loss or gain colour by c; the outer one pulls it to the plain text
    // colour as z nears 1.
    const koMath::Vector markerColor = LerpColor(LerpColor(app->GetColor(7), app->GetColor(11), c), textColor, z);
    const float markerHeight = u * (0.75f * (1.0f - z) + 0.25f * z);
    // One shape morphs between three states. A gain (c = 1, z = 0) has widths 0.85u and 0, a loss
    // swaps them and so flips the triangle, and no change (z = 1) makes both 0.85u at a third of
    // the height, a flat bar.
    geometry->GenerateTrapezoid({at.x - u / 2, at.y - u, 0.0f, markerHeight, 0.85f * u * (c * (1.0f - z) + z),
                                 0.85f * u * ((1.0f - c) * (1.0f - z) + z), markerColor});
    PlaceLabel(valueLabels[kProfitChange]->ChildLabel, at.x - 1.5f * u, at.y - 1.5f * u, u, markerColor);

    // Lies between the profit row, which ends at 3.5 eighths, and the lower rows, which begin at
    // 5.25.
    const float dashY = k.y1 - depth(4.5f) - 0.0015f;
    DrawRule(k.x0 + kMargin, dashY, k.x1 - kMargin, dashY, SectionWithAlpha(dimColor, 0.25f), kDashes);

    // Energy income, fuel expenses and the previous day's average cost.
    const Bounds lowerRows = BandBelowTop(k, depth(5.25f), depth(8.5f));
    const GridLayout three{1, 3};
    struct Line {
        TextLabel* caption;
        ValueLabel value;
        TextLabel* unit;
        float indent;
        float height;
    };
    const Line lines[3] = {{incomeCaption, kEnergyIncome, incomeUnit, 0.0f, 0.0021f},
                           {fuelCaption, kFuelCost, fuelUnit, 0.0f, 0.0021f},
                           {previousDayCaption, kPreviousDay, previousDayUnit, 0.0075f, 0.00168f}};
    for (int32_t i = 0; i < 3; ++i) {
        Bounds row = three.GetCellRect(lowerRows, 0.0f, static_cast<float>(i));
        if (i == 2) {
            // Cutting off the bottom tenth raises the row's centre by 5% of its height, drawing
            // the smaller, indented line closer to the fuel row above it.
            row = row.VerticalSlice(0.1f, 1.0f);
        }
        const float y = row.CenterY() - 0.0021f / 2;
        PlaceLabel(lines[i].caption, row.x0 + kMargin + lines[i].indent, y, lines[i].height, textColor);
        PlaceLabel(valueLabels[lines[i].value]->ChildLabel, row.x0 + 0.76f * row.Width() - 0.0005f, y, lines[i].height,
                   textColor);
        PlaceLabel(lines[i].unit, row.x0 + 0.76f * row.Width() + 0.0005f, y, kUnitTextHeight, textColor);
    }
}

} // namespace campaign
