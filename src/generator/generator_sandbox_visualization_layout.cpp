// The generator sandbox's control panel: per-frame animation of the drive and the picture, and the layout of the
// bench and the control groups. Main thread only.
#include "generator/generator_sandbox_visualization.h"

#include <algorithm>
#include <cmath>

#include "app/game_application.h"
#include "app/math_constants.h"
#include "campaign_ui/generator_visualization.h"
#include "generator/gear_shift.h"
#include "generator/generator_sandbox_channel.h"
#include "generator/generator_sandbox_texts.h"
#include "scene/belt.h"
#include "scene/static_object.h"
#include "scene/steam_engine_visualization.h"
#include "ui/control_group.h"
#include "ui/grid_layout.h"
#include "ui/label_button.h"
#include "ui/pause_button.h"
#include "ui/readout.h"
#include "ui/slider.h"
#include "ui/text_label.h"
#include "ui/toggle.h"

namespace {

// Animates and places the sandbox panel's children every frame from the interpolated state record.
// Update sets the picture, rotor speed and gauge needle, then runs Layout, and only then
// UpdateDrive, because the belts take their ends from the positions Layout has just set. Layout
// splits the panel rectangle into a 6 by 3 grid, places the bench in the upper rows and passes a
// band of the bottom row to LayoutGroups, which gives each control group a cell that
// LayoutGroupContents fills with switches, sliders and texts. Positions are in the panel's own
// frame, with y pointing up.
constexpr double kBigPulleyRadius = 0.0175;   // m, on the crankshaft
constexpr double kSmallPulleyRadius = 0.0085; // m, on the transmission and the generator
constexpr float kQuarterTurn = 1.5707963267948966f;
constexpr float kPanelInset = 0.01f;
constexpr float kBandSideInset = 0.02f;
constexpr float kBandTopDrop = 0.015f;
constexpr float kCellInset = 0.00125f;
constexpr float kContentMargin = 0.0015f;
constexpr float kGaugeDrop = 0.034f;         // gauge centre below the generator's
constexpr float kPictureRise = 0.008f;       // generator centre above its cell's
constexpr float kFlywheelClearance = 0.045f; // crank to beyond the flywheel's rim
constexpr float kCaseDrop = 0.012f;          // transmission case centre below the generator's
constexpr float kBorderShift = 0.041f;       // gate plate centre right of the case's centre
constexpr float kBorderDrop = 0.027f;        // gate plate centre below the case's centre
constexpr int32_t kColumns = 6;
constexpr int32_t kRows = 3;
// Where the read-outs' texts start, from what they read.
constexpr koMath::Vector kSpeedTextOffset{-0.04f, -0.04f, 0.0f, 0.0f};           // from the gauge
constexpr koMath::Vector kTransmissionTextOffset{0.0397f, -0.0182f, 0.0f, 0.0f}; // from the sticks' border

koMath::Vector Point(float x, float y) {
    return {x, y, 0.0f, 1.0f};
}

koMath::Vector Position(const GameObject* object) {
    return object->transform.position;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Animation
// ---------------------------------------------------------------------------------------------------------------

void GeneratorSandboxVisualization::Update(float dt) {
    // With no channel there is no state record to read, so the frame is skipped, layout included.
    // The children below are used without null checks, so OnInitialize must have run before a
    // channel is set.
    if (channel == nullptr) {
        return;
    }
    const GeneratorSandboxSnapshot& s = State();
    // The state holds rad/s, so it is divided into rpm before smoothing. Only the displayed speed
    // is smoothed; the rotor angle goes to the picture directly, so the picture keeps step with
    // the pulleys drawn in UpdateDrive.
    rotorRpm.Update(dt, static_cast<float>(s.rotorSpeed / GeneratorSandboxTexts::kRadPerSecondPerRpm));
    generatorPicture->Speed = rotorRpm.value;
    generatorPicture->RotorAngle = s.generator.rotorAngle;
    needle.Update(dt);
    SetRotation(&speedNeedle->transform, GeneratorSandboxTexts::NeedleAngle(needle.position));

    // Layout must come before UpdateDrive: the belts are strung between pulley and generator
    // positions set here, and in the other order they would trail a frame behind whenever the
    // panel or the crankshaft moves.
    Layout();
    UpdateDrive();

    rangeStick->InteractionState = 0;
    splitterStick->InteractionState = 0;
    // A drag counts as being over the sticks, so the read-out stays up when the pointer slips off
    // a stick that is still held.
    const bool overSticks = rangeStick->ContainsHoveredObject() || splitterStick->ContainsHoveredObject() ||
                            rangeStick->dragging != 0 || splitterStick->dragging != 0;
    // Missing settings count as autohide on: the read-out then shows for the sticks only. With
    // autohide off it is forced on all the time, while HoverRequest still follows the sticks
    // alone.
    const bool autohide = app->settings == nullptr || app->settings->autohideControls != 0;
    transmissionReadout->ForceShown = overSticks || !autohide;
    transmissionReadout->HoverRequest = overSticks;
}

// Turns the pulleys and moves both belts. The first belt runs from the crankshaft's big pulley to
// the transmission's first small pulley, the second from the other small pulley to the generator.
// The second pair has equal radii, so that small pulley simply takes the rotor's angle.
void GeneratorSandboxVisualization::UpdateDrive() {
    const GeneratorSandboxSnapshot& s = State();
    const double crankAngle = std::fmod(s.enginePose.angle, kTwoPi);
    SetRotation(&bigPulley->transform, std::isfinite(crankAngle) ? crankAngle : 0.0);
    const double rotorAngle = std::isfinite(s.generator.rotorAngle) ? s.generator.rotorAngle : 0.0;
    // The belt moves the same length over both pulleys, so the small one turns faster by the ratio
    // of the radii: 0.0175 / 0.0085 is about 2.06, and 1 rad at the crank gives about 2.06 rad
    // here.
    SetRotation(&smallPulleys[0]->transform, WrapAngle(crankAngle * kBigPulleyRadius / kSmallPulleyRadius));
    SetRotation(&smallPulleys[1]->transform, WrapAngle(rotorAngle));

    // Belt ends in the panel's frame: the small pulleys sit on the turned transmission case.
    const koMath::Vector first = transform.WorldToLocal(smallPulleys[0]->transform.LocalToWorld(Point(0, 0)));
    const koMath::Vector second = transform.WorldToLocal(smallPulleys[1]->transform.LocalToWorld(Point(0, 0)));
    // Arc length is radius times angle, and a positive rotation counts as negative travel. A rotor
    // angle of 2 rad puts the second belt at -0.0085 x 2 = -0.017 m.
    const double travel[2] = {-kBigPulleyRadius * crankAngle, -kSmallPulleyRadius * rotorAngle};
    const koMath::Vector starts[2] = {Position(bigPulley), second};
    const koMath::Vector ends[2] = {first, Position(generatorPicture)};
    const double startRadius[2] = {kBigPulleyRadius, kSmallPulleyRadius};
    for (int32_t i = 0; i < 2; ++i) {
        Belt* belt = belts[i];
        belt->FirstCentre = starts[i];
        belt->SecondCentre = ends[i];
        belt->FirstRadius = static_cast<float>(startRadius[i]);
        belt->SecondRadius = static_cast<float>(kSmallPulleyRadius);
        // The belt is fed the change since the last frame, not the total, and += keeps an advance
        // that is still pending. If travel goes from -0.017 to -0.020, -0.003 is added; Travelled
        // must be updated afterwards, or the same distance would be added again.
        belt->PendingAdvance += travel[i] - belt->Travelled;
        belt->Travelled = travel[i];
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Layout
// ---------------------------------------------------------------------------------------------------------------

void GeneratorSandboxVisualization::Layout() {
    const Bounds inner = layoutRect.Inset(kPanelInset, kPanelInset);
    const GridLayout grid{kColumns, kRows};

    // The drive: the big pulley on the engine's crankshaft, the case between it and the generator's column.
    const Bounds generatorCell = grid.GetCellRect(inner, 5.0f, 0.0f);
    // Fallback for a panel without an engine scene: the middle of the third column, level with the
    // generator's cell. With a scene, the real crankshaft position replaces it, converted from
    // world to panel coordinates.
    koMath::Vector crank = Point(grid.GetCellRect(inner, 2.0f, 0.0f).CenterX(), generatorCell.CenterY());
    if (engineScene != nullptr) {
        const koMath::Vector world = engineScene->GetCrankshaftPosition();
        crank = transform.WorldToLocal(Point(world.x, world.y));
    }
    bigPulley->transform.SetPosition(Point(crank.x, crank.y));
    const float generatorX = generatorCell.CenterX();
    const float generatorY = generatorCell.CenterY() + kPictureRise;
    generatorPicture->transform.SetPosition(Point(generatorX, generatorY));
    speedGauge->transform.SetPosition(Point(generatorX, generatorY - kGaugeDrop));
    // Halfway between the flywheel's rim and the generator's column, a little below the generator.
    const float caseX = 0.5f * (crank.x + kFlywheelClearance + generatorCell.x0);
    transmissionCase->transform.SetPosition(Point(caseX, generatorY - kCaseDrop));
    // The angle is written directly, so the dirty flag has to be raised by hand. The comparison
    // limits that to frames where the angle really differs.
    if (transmissionCase->transform.angleZ != kQuarterTurn) {
        transmissionCase->transform.angleZ = kQuarterTurn;
        transmissionCase->transform.dirty = true;
    }
    // The gate patterns stay upright, beside the turned case rather than on it: right of its lower pulley and
    // below the belt to the generator, where neither pulleys nor belts cover a gate. In the case's frame (turned a
    // quarter) that is down and back.
    shifterBorder->transform.InheritRotation = false;
    // A quarter turn maps (x, y) to (-y, x), so (-0.027, -0.041) in the case's frame becomes
    // (0.041, -0.027) in the panel's: 0.041 to the right and 0.027 down. Changing the case's angle
    // means recalculating this point.
    shifterBorder->transform.SetPosition(Point(-kBorderDrop, -kBorderShift));

    // Each read-out's text stands at its offset from what it reads: the gauge, the gear sticks' border.
    const koMath::Vector gauge = speedGauge->transform.position;
    speedReadout->Anchor = gauge;
    // Offset receives the text's full position in the panel, anchor included, not a distance from
    // the anchor.
    speedReadout->Offset = Point(gauge.x + kSpeedTextOffset.x, gauge.y + kSpeedTextOffset.y);
    // The border's position is relative to the case, so unlike the gauge's it has to go through
    // world coordinates to reach the panel's frame. The case must already be placed and turned.
    const koMath::Vector border = transform.WorldToLocal(shifterBorder->transform.LocalToWorld(Point(0, 0)));
    transmissionReadout->Anchor = border;
    transmissionReadout->Offset = Point(border.x + kTransmissionTextOffset.x, border.y + kTransmissionTextOffset.y);

    // The control groups in a band over the bottom row.
    const Bounds bottom = grid.GetCellRect(inner, 0.0f, 2.0f, 6.0f, 1.0f);
    LayoutGroups({bottom.x0 + kBandSideInset, bottom.y0, bottom.x1 - kBandSideInset, bottom.y1 - kBandTopDrop});

    // The pause button's own small group at the right of the middle row.
    const Bounds pauseCell = grid.GetCellRect(inner, 5.0f, 1.0f).HorizontalSlice(0.6f, 1.0f).VerticalSlice(0.0f, 0.35f);
    pauseGroup->Rect = pauseCell;
    pauseGroup->Compact = true;
    pauseButton->Button->FitToRect(Bounds::FromRect(SnapRectToPixels(pauseCell.Inset(0.002f, 0.002f).ToRect())), 0.0f,
                                   0.0f, 1.0f);
}

// Cuts the band into group cells and fills each one. The widths add up to 1.5 + 4 x 1 = 5.5 units:
// a band 0.55 wide has units of 0.1, FEEDBACK takes the first 0.15 and POWER the last 0.1.
void GeneratorSandboxVisualization::LayoutGroups(const Bounds& band) {
    // Columns of the band, in units of 5.5: FEEDBACK 1.5, AMBIENT over BOILER, STEAM ENGINE, GENERATOR over
    // TRANSMISSION, POWER.
    const float unit = band.Width() / 5.5f;
    const auto column = [&](float start, float width) {
        return Bounds{band.x0 + start * unit, band.y0, band.x0 + (start + width) * unit, band.y1};
    };
    // Slices are measured from the bottom, so the upper group of a stacked pair gets 60 percent of
    // the height and the lower one 40.
    const auto upper = [](const Bounds& b) { return b.VerticalSlice(0.4f, 1.0f); };
    const auto lower = [](const Bounds& b) { return b.VerticalSlice(0.0f, 0.4f); };
    // Indexed by Group, not by screen order. A new group needs its own entry here, since the loop
    // below lays out every index up to kGroupCount.
    Bounds cells[kGroupCount];
    cells[kFeedbackGroup] = column(0.0f, 1.5f);
    cells[kAmbientGroup] = upper(column(1.5f, 1.0f));
    cells[kBoilerGroup] = lower(column(1.5f, 1.0f));
    cells[kSteamEngineGroup] = column(2.5f, 1.0f);
    cells[kGeneratorGroup] = upper(column(3.5f, 1.0f));
    cells[kTransmissionGroup] = lower(column(3.5f, 1.0f));
    cells[kPowerGroup] = column(4.5f, 1.0f);
    for (int32_t g = 0; g < kGroupCount; ++g) {
        const Bounds rect = cells[g].Inset(kCellInset, kCellInset);
        groups[g]->Rect = rect;
        // The title strip is taken off the top edge only, so that controls do not run under the
        // group's title.
        const Bounds content{rect.x0, rect.y0, rect.x1, rect.y1 - ControlGroup::kTitleStripHeight};
        LayoutGroupContents(static_cast<Group>(g), content.Inset(kContentMargin, kContentMargin * 0.5f));
    }
}

// FEEDBACK and POWER have hand-made arrangements and return early; the remaining groups share the
// table-driven rows at the end. A control added to the tables for FEEDBACK or POWER therefore gets
// no place until their branches are extended.
void GeneratorSandboxVisualization::LayoutGroupContents(Group group, const Bounds& content) {
    if (group == kFeedbackGroup) {
        const Bounds switches = content.VerticalSlice(0.35f, 1.0f);
        const Bounds sliderArea = content.VerticalSlice(0.0f, 0.35f);
        const GridLayout rows{4, 6};
        PlaceToggle(toggles[kMasterToggle], rows.GetCellRect(switches, 0.0f, 0.0f, 2.0f, 1.0f));
        for (int32_t r = 0; r < 5; ++r) {
            const Bounds label = rows.GetCellRect(switches, 0.0f, static_cast<float>(r + 1));
            rowLabels[r]->TextHeight = std::min(0.0022f, label.Height() * 0.6f);
            rowLabels[r]->transform.SetPosition(Point(label.x0, label.CenterY() - rowLabels[r]->TextHeight / 2));
            rowLabels[r]->Color = app->GetColor(2);
        }
        // The nine loop switches go two to a row beside the labels, each 1.5 columns wide.
        // Switches 1 and 2 land in row 1 at columns 1 and 2.5, and switch 9 stands alone in row 5.
        // Each pair in kExclusivePairs thus shares a row, which depends on the order of kToggles.
        for (int32_t i = 1; i < kFeedbackToggles; ++i) {
            const int32_t row = 1 + (i - 1) / 2;
            const float column = 1.0f + 1.5f * static_cast<float>((i - 1) % 2);
            PlaceToggle(toggles[i], rows.GetCellRect(switches, column, static_cast<float>(row), 1.5f, 1.0f));
        }
        const GridLayout sliderRows{1, 2};
        PlaceSlider(sliders[0], sliderRows.GetCellRect(sliderArea, 0.0f, 0.0f));
        PlaceSlider(sliders[1], sliderRows.GetCellRect(sliderArea, 0.0f, 1.0f));
        return;
    }
    if (group == kPowerGroup) {
        const GridLayout rows{1, 5};
        for (int32_t i = 0; i < 3; ++i) {
            const Bounds row = rows.GetCellRect(content, 0.0f, static_cast<float>(i));
            const Bounds label = row.VerticalSlice(0.75f, 1.0f);
            const Bounds value = row.VerticalSlice(0.0f, 0.75f);
            powerLabels[i]->TextHeight = std::min(0.0022f, label.Height());
            powerLabels[i]->transform.SetPosition(Point(label.x0, label.y0));
            powerLabels[i]->Color = app->GetColor(2);
            powerValues[i]->TextHeight = std::min(0.004f, value.Height() * 0.8f);
            powerValues[i]->transform.SetPosition(Point(value.x0, value.CenterY() - powerValues[i]->TextHeight / 2));
            powerValues[i]->Color = app->GetColor(2);
        }
        const Bounds buttonRow = rows.GetCellRect(content, 0.0f, 3.0f).HorizontalSlice(0.0f, 0.4f);
        efficiencyReset->FitToRect(Bounds::FromRect(SnapRectToPixels(buttonRow.Inset(0.0f, 0.001f).ToRect())), 0.0f,
                                   0.0f, 1.0f);
        efficiencyReset->TextSize = 0.0022f;
        const Bounds lines = rows.GetCellRect(content, 0.0f, 4.0f);
        for (int32_t i = 0; i < 3; ++i) {
            const Bounds line = lines.VerticalSlice(1.0f - (i + 1) / 3.0f, 1.0f - i / 3.0f);
            energyLines[i]->TextHeight = std::min(0.0022f, line.Height() * 0.8f);
            energyLines[i]->transform.SetPosition(Point(line.x0, line.CenterY() - energyLines[i]->TextHeight / 2));
            energyLines[i]->Color = app->GetColor(2);
        }
        return;
    }
    // Every other group: its controls in table order, toggles first, in equal rows.
    GameObject* controls[kSliderCount + kToggleCount];
    int32_t count = 0;
    for (int32_t i = 0; i < kToggleCount; ++i) {
        if (kToggles[i].group == group) {
            controls[count++] = toggles[i];
        }
    }
    for (int32_t i = 0; i < kSliderCount; ++i) {
        if (kSliders[i].group == group) {
            controls[count++] = sliders[i];
        }
    }
    // At least one row, so that a group without controls does not ask for a grid of zero rows.
    const GridLayout rows{1, std::max(count, 1)};
    for (int32_t i = 0; i < count; ++i) {
        const Bounds cell = rows.GetCellRect(content, 0.0f, static_cast<float>(i));
        // The array holds only toggles and sliders, so whatever is not a Toggle can be cast to
        // Slider unchecked. Another kind of control would need its own branch.
        if (auto* toggle = dynamic_cast<Toggle*>(controls[i])) {
            PlaceToggle(toggle, cell);
        } else {
            PlaceSlider(static_cast<Slider*>(controls[i]), cell);
        }
    }
}

// Fits the track, label and value text into a cell in the parent's frame. In a cell 0.01 high the
// track lies 0.003 above the bottom and the label origin 0.0035 above the track; text stays at
// 0.0022 until the cell is lower than 0.0055, then shrinks with it.
void GeneratorSandboxVisualization::PlaceSlider(Slider* slider, const Bounds& cell) {
    const Bounds snapped = Bounds::FromRect(SnapRectToPixels(cell.ToRect()));
    const Bounds track = snapped.Inset(0.002f, 0.0f);
    slider->Length = track.Width();
    slider->transform.SetPosition(Point(track.x0, snapped.y0 + snapped.Height() * 0.3f));
    slider->LabelOrigin = {0.0f, snapped.Height() * 0.35f, 0.0f, 0.0f};
    slider->ValueTextHeight = std::min(0.0022f, snapped.Height() * 0.4f);
    slider->SetEnabled(true, false);
    // SetRect wants the cell in the knob's frame, so it goes from the parent's frame to world and
    // back down. Without a parent the cell already is in world units. The slider's position is set
    // before this conversion.
    const koMath::Vector world = slider->transform.parent != nullptr
                                     ? slider->transform.parent->LocalToWorldBounds(snapped.ToRect())
                                     : snapped.ToRect();
    slider->SetRect(Bounds::FromRect(slider->KnobTransform.WorldToLocalRect(world)));
}

void GeneratorSandboxVisualization::PlaceToggle(Toggle* toggle, const Bounds& cell) {
    toggle->FitToRect(Bounds::FromRect(SnapRectToPixels(cell.Inset(0.0005f, 0.0005f).ToRect())), 0.0f, 0.0f, 1.0f);
    // The cap comes after the fit and can only lower the size: smaller text is kept, larger text
    // is cut to 0.0022.
    toggle->TextSize = std::min(0.0022f, toggle->TextSize);
}
