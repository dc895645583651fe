// The part card's frame: blinking, checklist and status fading, the action button's requests, the layout of
// every child in the rectangle and the drawn panel, tabs bar, check boxes and progress bar.
#include "campaign_ui/part_viewer.h"

#include "app/game_application.h"
#include "campaign/generator_dlc.h"
#include "campaign/generator_dlc_snapshot.h"
#include "campaign/part_catalogue.h"
#include "campaign_ui/text_format.h"
#include "graphics/geometry_generator.h"
#include "graphics/geometry_text_renderer.h"
#include "graphics/math_helpers.h"
#include "scene/static_object.h"
#include "ui/button.h"
#include "ui/label_button.h"
#include "ui/text_label.h"

#include <algorithm>

namespace campaign::wvdlc {
namespace {

// Also caps the checklist names: Process multiplies their fade by it, so they run from 0.4 for an
// unmet condition to 0.8 for a met one.
constexpr float kFrameBodyOpacity = 0.8f;
constexpr float kColumnInset = 0.002f; // the right column's texts from the separator and the third's top
constexpr float kSplit = 0.55f;        // icon cell | right column, and checklist | status
constexpr float kTitleText = 0.0035f;
constexpr float kPriceText = 0.0035f;
constexpr float kHeaderText = 0.002f;
constexpr float kSmallText = 0.0016f;
constexpr float kLifeText = 0.004f;
constexpr float kDescriptionLineSpacing = 1.5f;    // the label's own
constexpr float kDescriptionMinLineSpacing = 1.2f; // a long description closes up to this
constexpr float kDescriptionMinText = 0.001f;      // and shrinks no further
constexpr float kStatusText = 0.002f;
constexpr float kPadlockScale = 0.9f;        // of the tab's height (the art is about half a unit tall)
constexpr float kLockNoteLineSpacing = 1.5f; // the label's line advance, in text heights

// Multiplies the colour's own alpha instead of replacing it, so a palette colour that is already
// translucent stays proportionally so.
koMath::Vector WithAlphaScaled(const koMath::Vector& colour, float alpha) {
    return {colour.x, colour.y, colour.z, colour.w * alpha};
}

void MoveTo(GameObject* object, float x, float y) {
    object->transform.SetPosition({x, y, 0.0f, 1.0f});
}

// A one-line label whose first line's top touches the point's y.
void PlaceLine(TextLabel* label, float x, float top, float height, const koMath::Vector& colour) {
    label->SetTextHeight(height);
    label->Color = colour;
    // y grows upwards and a label's position is the bottom of its first line, so the top edge is
    // lowered by one text height. Callers can then pass a rectangle's y1 directly.
    MoveTo(label, x, top - height);
}

// The rectangle filled with one colour: a vertical line as thick as the rectangle is wide.
void FillRect(GeometryGenerator* geometry, const Bounds& r, const koMath::Vector& colour) {
    geometry->GenerateLine({colour, colour, colour, r.CenterX(), r.y1, r.CenterX(), r.y0, 0.0f, r.Width(), 1, false});
}

} // namespace

// ---- Process ----

void PartViewer::Process(float dt) {
    // Both blinkers advance before their outputs are read: the status label uses its one further
    // down, and PlaceChecklist uses the reject one for the unmet and status colours.
    rejectBlinker.Update(dt);
    statusBlinker.Update(dt);
    card.SetCloseColors(WithAlphaScaled(app->GetColor(2), 0.95f), app->GetColor(1));

    // Only the slots in use are polled. The remaining buttons still exist, but PlaceLevelTabs
    // hides them.
    for (int32_t i = 0; i < levelCount; ++i) {
        if (levelButtons[i]->HitButton->Pressed) {
            ShowLevelCard(i, false);
        }
    }

    for (ChecklistRow& row : checklistRows) {
        // Condition 0 marks an unused row. Render skips it by the same test, so its check value is
        // never advanced or drawn.
        if (row.condition == 0) {
            continue;
        }
        row.check.Update(dt, ConditionHolds(row.condition) ? 1.0f : 0.0f);
        row.label->Color = app->GetColor(2);
        row.label->Opacity = (0.5f + 0.5f * row.check.value) * kFrameBodyOpacity;
    }

    // With no selected state both flags are false, so the blends settle at 0 and the not-ready
    // label is the one that shows.
    const PartState* state = SelectedState();
    const bool ready = state != nullptr && state->conditionsMet;
    const bool working = state != nullptr && (state->installing || state->repairing);
    readyBlend.Update(dt, ready ? 1.0f : 0.0f);
    workBlend.Update(dt, working ? 1.0f : 0.0f);
    const float r = readyBlend.value;
    const float w = workBlend.value;
    // The three labels share one rectangle, so their weights form a cross-fade: (1-w)r, (1-r)(1-w)
    // and w add up to 1. With r and w both 0.5 they are 0.25, 0.25 and 0.5. Changing one factor
    // alone would make the texts overlap or dip during a transition.
    readyLabel->Opacity = (1.0f - w) * r * kCardTextOpacity;
    notReadyLabel->Opacity = (1.0f - r) * (1.0f - w) * kCardTextOpacity;
    // The blink only dims the status text to three quarters of its weight, so it stays readable
    // while work goes on.
    statusLabel->Opacity = (0.75f + 0.25f * statusBlinker.output.value) * kCardTextOpacity * w;

    if (state != nullptr) {
        // A failed level reads 0.0% whatever condition is stored for it. Otherwise the stored
        // fraction is scaled, so 0.873 shows as 87.3%. Without a state the label keeps its last
        // text.
        const double life = state->failed[shownLevel] ? 0.0 : state->condition[shownLevel] * 100.0;
        lifeValue->SetText(campaign_ui::FormatFixed(life, 1) + "%");
    }

    const bool disabled = !CanAct(shownLevel);
    actionButton->Disabled = disabled;
    // Disabled switches at once, while DisabledAmount is only given a new target, so the button's
    // look can follow gradually.
    actionButton->DisabledAmount.target = actionButton->DisabledAmount.ClampTarget(disabled ? 1.0f : 0.0f);
    // A disabled action still sends its request: the simulation refuses it and the refusal blinks the checklist
    // conditions that are not met.
    if (actionButton->HitButton->Clicked) {
        SendAction();
    }
}

// ---- Layout ----

void PartViewer::Update(float dt) {
    // The title label stands for all the children: while it is null there is nothing to lay out,
    // and the code below uses the other pointers unchecked.
    if (titleLabel == nullptr) {
        return;
    }
    // Requests are taken before the layout, so whatever they change on the card is placed in this
    // same call.
    if (mode != nullptr) {
        TakeRequests(mode->GetSceneRequests());
    }
    // The thickness unit for frames, the separator and the bar edges. It depends on whether the
    // card is drawn in screen space or through the camera, so lines keep their width in both.
    const float pixel = IsScreenSpace() ? app->uiScale : app->cameraScale;
    const Bounds& p = panel;
    card.Layout(p);
    readyLabel->TextColor = app->GetColor(11);

    // Slices are fractions counted from the bottom: checklist 0 to 0.3, tabs 0.3 to 0.375, upper
    // area 0.4 to 0.9, title 0.9 to 1. The gap between 0.375 and 0.4 is where the selection bar
    // lies, so moving either neighbour affects it.
    const Bounds inner = CardFrame::ContentRect(p);
    const Bounds title = inner.VerticalSlice(0.9f, 1.0f);
    PlaceLine(titleLabel, title.x0, title.y1, kTitleText, app->GetColor(2));
    PlaceLevelTabs(inner.VerticalSlice(0.3f, 0.375f), pixel, dt);
    Bounds upper = inner.VerticalSlice(0.4f, 0.9f);
    // The bottom edge is raised but never past the top, so a very small card gives an empty area
    // instead of an inverted one.
    upper.y0 = std::min(upper.y0 + 0.001f, upper.y1);
    PlaceUpperArea(upper, pixel);
    PlaceChecklist(inner.VerticalSlice(0.0f, 0.3f), pixel);
}

void PartViewer::PlaceLevelTabs(const Bounds& band, float pixel, float dt) {
    // At least 1, to keep the width division valid when the part has no levels. The loop then
    // hides all the buttons and the selection bar ends up empty.
    const int32_t count = std::max(levelCount, 1);
    const float width = band.Width() / static_cast<float>(count);
    double weightSum = 0.0;
    double left = 0.0;
    double right = 0.0;
    for (int32_t i = 0; i < kLevelSlots; ++i) {
        // The spring advances before the hidden test, so springs of unused slots keep moving too,
        // though they add no weight to the bar.
        levelSprings[i].Update(dt);
        LabelButton* button = levelButtons[i];
        button->Hidden = i >= levelCount;
        if (button->Hidden) {
            continue;
        }
        Bounds cell{band.x0 + width * static_cast<float>(i), band.y0, band.x0 + width * static_cast<float>(i + 1),
                    band.y1};
        // Only edges between two tabs are pulled in, by 0.001 each, and the outer edges stay flush
        // with the band. Three tabs in a band 0.03 wide span 0 to 0.009, 0.011 to 0.019 and 0.021
        // to 0.03 before snapping.
        if (i > 0) {
            cell.x0 += 0.001f;
        }
        if (i + 1 < levelCount) {
            cell.x1 -= 0.001f;
        }
        cell = Bounds::FromRect(SnapRectToPixels(cell.ToRect()));
        button->FitToRect(cell, 0.0f, 0.0f, 1.0f);
        button->TextSize = kSmallText;
        button->FrameThickness = pixel;
        const float padlockScale = kPadlockScale * cell.Height();
        padlocks[i]->transform.scale = {padlockScale, padlockScale, padlockScale, 1.0f};
        // The scale is written straight into the transform, so the dirty flag is set by hand to
        // have the new size picked up.
        padlocks[i]->transform.dirty = true;
        // A spring can swing below zero, and a negative weight would push the averaged bar outside
        // the tabs.
        const double weight = std::max(levelSprings[i].position, 0.0);
        weightSum += weight;
        left += weight * cell.x0;
        right += weight * cell.x1;
    }
    // The bar's edges are the weighted means of the tabs' edges, which makes it slide and stretch
    // between two tabs. With weights 0.25 and 0.75 on tabs 0 to 0.009 and 0.011 to 0.019 it spans
    // 0.00825 to 0.0165. Dividing by the sum keeps it on the tab even when a spring overshoots 1.
    // A zero sum takes the other branch, as there is nothing to divide by.
    if (weightSum > 0.0) {
        selectionBar = {static_cast<float>(left / weightSum) - pixel / 2, band.y1 + 0.001f,
                        static_cast<float>(right / weightSum) + pixel / 2, band.y1 + 0.00125f};
    } else {
        selectionBar = {};
    }
}

void PartViewer::PlaceUpperArea(const Bounds& upper, float pixel) {
    const koMath::Vector ink = app->GetColor(2);
    const Bounds cell = upper.HorizontalSlice(0.0f, kSplit);
    iconFrame.SetPosition({cell.CenterX(), cell.CenterY() + iconOffsetY, 0.0f, 1.0f});

    // The lock note's lines centred on the cell.
    const auto lines = static_cast<float>(std::count(lockNote->Text.begin(), lockNote->Text.end(), '\n'));
    const float noteHeight = lockNote->TextHeight;
    lockNote->Color = ink;
    // The position is the bottom of the first line, so it moves up half a line advance per line
    // break. Two lines of height 0.002 start 0.0005 above the centre, the second lies 0.003 lower,
    // and the block reaches 0.0025 both ways.
    MoveTo(lockNote, cell.CenterX(), cell.CenterY() - noteHeight / 2 + lines * kLockNoteLineSpacing * noteHeight / 2);

    const float splitX = cell.x1;
    separator = {splitX - pixel / 2, upper.y0, splitX + pixel / 2, upper.y1};

    const Bounds column = upper.HorizontalSlice(kSplit, 1.0f);
    Bounds top = column.VerticalSlice(2.0f / 3.0f, 1.0f);
    // The top third is inset from the separator only; its y1 stays, so the price text touches the
    // top of the upper area.
    top.x0 = std::min(top.x0 + kColumnInset, top.x1);
    const Bounds priceArea = top.VerticalSlice(0.5f, 1.0f);
    PlaceLine(priceLabel, priceArea.x0, priceArea.y1, kPriceText, ink);
    actionButton->FitToRect(top.VerticalSlice(0.0f, 0.5f).HorizontalSlice(0.0f, 0.75f), 0.0f, 0.0f, 1.0f);
    actionButton->TextSize = kSmallText;
    actionButton->FrameThickness = pixel;

    // Middle and bottom thirds: a header over a body, each inset from the separator and the third's top.
    const auto inset = [](Bounds third) {
        third.x0 = std::min(third.x0 + kColumnInset, third.x1);
        third.y1 = std::max(third.y1 - kColumnInset, third.y0);
        return third;
    };
    const Bounds middle = inset(column.VerticalSlice(1.0f / 3.0f, 2.0f / 3.0f));
    const Bounds bottom = inset(column.VerticalSlice(0.0f, 1.0f / 3.0f));
    PlaceLine(descriptionHeader, middle.x0, middle.y1, kHeaderText, ink);
    // The upper 30% of the third is left to the header. The right quarter stays empty, as it does
    // beside the action button.
    const Bounds body = middle.VerticalSlice(0.0f, 0.7f).HorizontalSlice(0.0f, 0.75f);
    // The wrap is redone only when the box really changes; setting Relayout unconditionally would
    // rebuild the text on each frame.
    if (descriptionText->BoxWidth != body.Width() || descriptionText->BoxHeight != body.Height()) {
        descriptionText->BoxWidth = body.Width();
        descriptionText->BoxHeight = body.Height();
        descriptionText->Relayout = true;
    }
    // Anchored at its top left corner, so the text hangs down from the body's top edge whatever
    // size FitDescription chooses.
    descriptionText->Anchor = {0.0f, 1.0f};
    FitDescription(body);
    descriptionText->Color = ink;
    MoveTo(descriptionText, body.x0, body.y1);

    PlaceLine(lifeHeader, bottom.x0, bottom.y1, kHeaderText, ink);
    const Bounds lifeArea = bottom.VerticalSlice(0.0f, 0.7f);
    PlaceLine(lifeValue, lifeArea.x0, lifeArea.y1, kLifeText, ink);
}

// A long description closes up its lines and then shrinks until it ends above LIFE REMAINING.
void PartViewer::FitDescription(const Bounds& body) {
    GeometryTextRenderer* renderer = GetTextRenderer();
    // Without a renderer the text cannot be measured. The remembered inputs are left alone, so the
    // first call that has a renderer still does the fitting.
    if (renderer == nullptr) {
        descriptionText->SetTextHeight(kSmallText);
        return;
    }
    // Fitting is remembered by text, width and height. Exact comparison is enough, because the
    // values are plain copies of the last inputs and any difference should trigger a new fit.
    if (descriptionText->Text != fittedDescription || body.Width() != fittedBodyWidth ||
        body.Height() != fittedBodyHeight) {
        descriptionFit =
            FitWrappedText(*renderer, descriptionText->Text, body.Width(), body.Height(),
                           {kSmallText, kDescriptionLineSpacing}, kDescriptionMinLineSpacing, kDescriptionMinText);
        fittedDescription = descriptionText->Text;
        fittedBodyWidth = body.Width();
        fittedBodyHeight = body.Height();
    }
    // The spacing alters where the lines fall, so a change needs a new layout. An unchanged value
    // is not written again.
    if (descriptionText->LineSpacing != descriptionFit.lineSpacing) {
        descriptionText->LineSpacing = descriptionFit.lineSpacing;
        descriptionText->Relayout = true;
    }
    descriptionText->SetTextHeight(descriptionFit.size);
}

void PartViewer::PlaceChecklist(const Bounds& band, float pixel) {
    const koMath::Vector ink = app->GetColor(2);
    // PlaceLine subtracts the text height again, so adding it here puts the bottom of the header
    // exactly kCardMargin below the band's top.
    PlaceLine(checklistHeader, band.x0, band.y1 - kCardMargin + kHeaderText, kHeaderText, ink);

    // Five equal slots under the header, rows 0..3 in the upper four; each a square cell with the check box,
    // then the condition's name.
    Bounds rows = band.HorizontalSlice(0.0f, kSplit);
    // Room for the header. In a band lower than this the slots shrink to zero height.
    rows.y1 = std::max(rows.y1 - 0.006f, rows.y0);
    const float slotHeight = rows.Height() / 5.0f;
    for (int32_t j = 0; j < kChecklistRows; ++j) {
        ChecklistRow& row = checklistRows[j];
        const float top = rows.y1 - slotHeight * static_cast<float>(j);
        const float centreY = top - slotHeight / 2;
        // The box takes three quarters of the slot: a slot of 0.002 gives a box with a side of
        // 0.0015 before snapping.
        const float half = 0.375f * slotHeight;
        const float centreX = rows.x0 + slotHeight / 2;
        Bounds box =
            Bounds::FromRect(SnapRectToPixels({centreX - half, centreY - half, centreX + half, centreY + half}));
        // Limited to half the shorter side, so a tiny box shrinks to a point at most and its edges
        // do not cross.
        const float shrink = std::min(1.5f * pixel, std::min(box.Width(), box.Height()) / 2);
        row.box = {box.x0 + shrink, box.y0 + shrink, box.x1 - shrink, box.y1 - shrink};
        row.label->SetTextHeight(kSmallText);
        // 0.0008 is half of kSmallText, which centres the name on the check box. Change the two
        // together.
        MoveTo(row.label, rows.x0 + slotHeight + 0.001f, centreY - 0.0008f);
    }

    const Bounds status = band.HorizontalSlice(kSplit, 1.0f);
    const float blink = rejectBlinker.output.value;
    // Kept in a member because Render draws the unmet check boxes with it, so boxes and the
    // not-ready text blink in step. A full blink goes halfway from colour 7 to colour 8.
    unmetColour = LerpColor(app->GetColor(7), app->GetColor(8), 0.5f * blink);
    notReadyLabel->TextColor = unmetColour;
    statusLabel->TextColor = LerpColor(app->GetColor(13), app->GetColor(8), 0.75f * blink);
    // All three get the same rectangle; the opacities set in Process decide which one is seen.
    for (Label* label : {readyLabel, notReadyLabel, statusLabel}) {
        label->FitToRect(status.VerticalSlice(0.1f, 1.0f), 0.0f, 0.0f);
        label->TextSize = kStatusText;
        label->FrameThickness = 3.0f * pixel;
        label->FillColor = app->GetColor(1);
    }
    const Bounds bar = status.VerticalSlice(0.0f, 0.04f);
    // Widened on both sides by half of the labels' 3-pixel frame, so the bar lines up with the
    // frame above it.
    progressBar = {bar.x0 - 1.5f * pixel, bar.y0, bar.x1 + 1.5f * pixel, bar.y1};
}

// ---- Drawing ----

void PartViewer::Render() {
    GeometryGenerator* geometry = GetGeometryGenerator();
    if (geometry == nullptr) {
        return;
    }
    const koMath::Vector ink = app->GetColor(2);
    // Everything up to EndShape is gathered into one shape. The panel is appended first, as the
    // background of the rest.
    geometry->StartShape();
    CardFrame::AppendPanel(geometry, panel, app->GetColor(1), app->GetColor(1));
    FillRect(geometry, selectionBar, WithAlphaScaled(ink, 0.95f));
    FillRect(geometry, separator, WithAlphaScaled(ink, 0.8f));
    for (const ChecklistRow& row : checklistRows) {
        if (row.condition == 0) {
            continue;
        }
        const float check = row.check.value;
        const koMath::Vector colour = LerpColor(unmetColour, app->GetColor(11), check);
        // One length of the trapezoid grows from 0 for an unmet condition to the full box width
        // for a met one, so the outline changes together with the colour.
        geometry->GenerateTrapezoid({row.box.CenterX(), row.box.CenterY(), 0.0f, row.box.Height(), row.box.Width(),
                                     check * row.box.Width(), WithAlphaScaled(colour, 0.8f)});
    }
    const PartState* state = SelectedState();
    const bool working = state != nullptr && (state->installing || state->repairing);
    // When idle the bar counts as full. As the work fades out, the filled part covers the whole
    // width and dims evenly, rather than dropping back to the last progress. The state is read
    // only when working, which implies that it is not null.
    const float fill = working ? static_cast<float>(std::clamp(state->workProgress, 0.0, 1.0)) : 1.0f;
    const float splitX = progressBar.x0 + fill * progressBar.Width();
    const float work = workBlend.value;
    // At rest the filled part has alpha 0.1 * 0.8 = 0.08, the same as the unfilled part below, so
    // the bar looks uniform. At full work it reaches 0.8 and stands out.
    FillRect(geometry, {progressBar.x0, progressBar.y0, splitX, progressBar.y1},
             WithAlphaScaled(ink, (0.1f + 0.9f * work) * 0.8f));
    FillRect(geometry, {splitX, progressBar.y0, progressBar.x1, progressBar.y1}, WithAlphaScaled(ink, 0.08f));
    CardFrame::DrawShape(this, geometry->EndShape());
}

} // namespace campaign::wvdlc
