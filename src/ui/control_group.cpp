// ControlGroup: title strip layout, the two group buttons and the outline with its separator.
#include "ui/control_group.h"

#include "app/game_application.h"
#include "graphics/geometry_generator.h"
#include "ui/widget_support.h"

#include <algorithm>

namespace {

// Lays out and draws a titled frame around a group of controls. OnInitialize creates the title and
// buttons, which Update places and Render leaves alone, drawing just the outline and separator.
// Both take the strip from GetTitleStrip, which keeps the title, buttons and separator lined up
// when the owner changes Rect.
constexpr float kMargin = 0.0025f;         // title indent, button gap from the right end, separator inset
constexpr float kButtonWidth = 0.0125f;    // panel units
constexpr float kButtonSpacing = 0.00125f; // between the two buttons
constexpr float kButtonTextScale = 1.25f;
constexpr int32_t kFrameLayer = 10; // behind the controls at their usual layer

} // namespace

void ControlGroup::OnInitialize() {
    TitleLabel = AddChild<TextLabel>();
    TitleLabel->TextHeight = 0.0025f;
    TitleLabel->LayoutMode = TextLabel::kSingleLine;
    for (LabelButton*& button : GroupButtons) {
        button = AddChild<LabelButton>();
        button->DrawFrame = true;
        button->DrawFill = false;
        button->Plain = true;
    }
    GroupButtons[0]->Caption = "RESET";
    GroupButtons[1]->Hidden = true;
}

bool ControlGroup::WasButtonClicked(int32_t index) const {
    if (index < 0 || index >= kButtonCount) {
        return false;
    }
    const LabelButton* button = GroupButtons[index];
    return button->HitButton->Clicked && !button->Disabled;
}

Bounds ControlGroup::GetTitleStrip() const {
    // Equal minimum and maximum make FitHeight return exactly this height, whatever the size of
    // Rect.
    return Rect.FitHeight(kTitleStripHeight, kTitleStripHeight, AnchorTop);
}

void ControlGroup::Update(float dt) {
    const Bounds strip = GetTitleStrip();
    TitleLabel->transform.SetPosition({strip.x0 + kMargin, strip.CenterY() - TitleLabel->TextHeight / 2, 0.0f, 1.0f});
    TitleLabel->Color = app->GetColor(2);
    // Rewritten on every update, so the title returns by itself once Compact is cleared, and a
    // value an owner writes here does not last.
    TitleLabel->Hidden = Compact;

    const float cellLeft = std::min(strip.x1 - (kButtonWidth + kMargin), strip.x1);
    // The cell ends 0.0025 short of the strip's right end and is 0.0125 wide. The slice keeps the
    // middle half of the strip's height, 0.00375 of 0.0075.
    const Bounds cell =
        Bounds{cellLeft, strip.y0, std::max(strip.x1 - kMargin, cellLeft), strip.y1}.VerticalSlice(0.25f, 0.75f);
    for (int32_t i = 0; i < kButtonCount; ++i) {
        LabelButton* button = GroupButtons[i];
        // Button 0 stays at the right end and button 1 goes 0.01375 to its left, one width plus
        // one spacing.
        const float shift = static_cast<float>(i) * (kButtonWidth + kButtonSpacing);
        const Bounds place{cell.x0 - shift, cell.y0, cell.x1 - shift, cell.y1};
        button->FitToRect(Bounds::FromRect(SnapRectToPixels(place.ToRect())), 0.0f, 0.0f, kButtonTextScale);
        button->FrameThickness = app->uiScale;
        // The group only ever hides a button; showing one again is the owner's call.
        if (Compact || button->IsHidden()) {
            button->Hidden = true;
        }
    }
}

void ControlGroup::Render() {
    GeometryGenerator* geometry = GetGeometryGenerator();
    if (geometry == nullptr) {
        return;
    }
    const float line = app->uiScale;
    const koMath::Vector p = app->GetColor(2);
    const koMath::Vector color{p.x, p.y, p.z, p.w * 0.75f};
    // What is generated between StartShape and EndShape forms one shape, so the separator has to
    // be added before the draw call below.
    geometry->StartShape();
    const Bounds outline = Bounds::FromRect(SnapRectToPixels(Rect.ToRect()));
    // The frame is described by its centre and size, so the snapped edges are converted here.
    geometry->GenerateFrame({outline.CenterX(), outline.CenterY(), outline.Width(), outline.Height(), line, color});
    if (!Compact) {
        // A zero vertical margin leaves y0 where it was, so the line runs along the strip's lower
        // edge with only its ends pulled in.
        const Bounds strip = GetTitleStrip().Inset(kMargin, 0.0f);
        const koMath::Vector from = SnapPointToPixels({strip.x0, strip.y0, 0.0f, 1.0f});
        const koMath::Vector to = SnapPointToPixels({strip.x1, strip.y0, 0.0f, 1.0f});
        geometry->GenerateLine({color, color, color, from.x, from.y, to.x, to.y, 0.0f, line, 1, false});
    }
    DrawWidgetShape(this, geometry->EndShape(), GetEffectiveOpacity(), kFrameLayer, app->shaders.GetMainStageFlags());
}
