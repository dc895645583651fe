// Toggle: layout of the indicator and caption, flipping, sounds and shake, and the drawn control.
#include "ui/toggle.h"

#include "app/game_application.h"
#include "graphics/geometry_generator.h"
#include "ui/widget_support.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

// Turns the results of a Button child into the on/off state, its fade, its sounds and the moving
// caption. Process takes the press, click and hover events and advances OnAmount and Shake; Update
// then sizes the button and places the caption, and Render generates the shape and colours the
// caption. GetLayout derives the boxes from the current size for both of them, so no stored
// geometry can go stale. OnInitialize has to run first, because the other steps use both children
// without a null check.
constexpr double kToggleShakeFrequency = 10.0; // Hz

} // namespace

void Toggle::OnInitialize() {
    HitButton = AddChild<Button>();
    ConfigureShake(&Shake, kToggleShakeFrequency);
    OnAmount.Init(0.0f, 0.1f, -FLT_MAX, FLT_MAX);
    CaptionLabel = AddChild<TextLabel>();
}

void Toggle::FitToRect(const Bounds& bounds, float minWidth, float minHeight, float textScale) {
    FitBoxToRect(this, {&Width, &Height, &TextSize}, bounds, minWidth, minHeight, textScale);
}

void Toggle::SnapAnimation() {
    // Process sets the same target again from On, so writing value as well leaves no distance to
    // fade.
    OnAmount.target = On ? 1.0f : 0.0f;
    OnAmount.value = OnAmount.target;
}

Toggle::Layout Toggle::GetLayout() const {
    const float left = -Width / 2;
    const float right = Width / 2;
    // The square is cut off at the right edge when the control is narrower than it is high.
    const Bounds square{left, -Height / 2, std::min(left + Height, right), Height / 2};
    // Whole line thicknesses: a Height of 0.01 and a thickness of 0.0003 give round(8.33) = 8
    // lines, an inset of 0.0024. A thickness of 0 would divide by zero, so it gets no inset.
    const float inset = (FrameThickness > 0.0f) ? FrameThickness * std::round(Height / 4 / FrameThickness) : 0.0f;
    // Without an outline the indicator starts flush with the control's left edge: at Width 0.04
    // and the inset 0.0024 it begins at -0.02 instead of -0.0176, and the caption moves left with
    // it.
    const float shift = DrawFrame ? 0.0f : inset;
    Layout layout;
    layout.indicator = square.Inset(inset, inset);
    layout.indicator.x0 -= shift;
    layout.indicator.x1 -= shift;
    layout.caption = {square.x1 - shift, square.y0, right - shift, square.y1};
    return layout;
}

void Toggle::Update(float dt) {
    HitButton->Width = Width;
    HitButton->Height = Height;
    // The product lets the caption grow back when a held pointer leaves the control.
    const float pressAmount = HitButton->HeldAmount.value * HitButton->HoverAmount.value;
    const float h = GetCaptionHeight(TextSize, pressAmount, Disabled ? 1.0f : 0.0f);
    const Bounds caption = GetLayout().caption;
    CaptionLabel->transform.SetPosition(
        {caption.x0 + static_cast<float>(Shake.position), caption.CenterY() - h / 2, 0.0f, 1.0f});
    // The caption keeps the single-line mode without wrapping, so changing its height every frame
    // causes no new layout.
    CaptionLabel->SetTextHeight(h);
    CaptionLabel->TextRenderer = ChooseTextRenderer(*this, nullptr);
}

// A disabled press kicks the shake twice in its frame, once before and once after the step.
void Toggle::Process(float dt) {
    // Scaled by the text size so the shake keeps its proportion to the caption: 0.0025 gives a
    // kick of 0.05 units per second.
    const float kick = kShakeKick * TextSize;
    if (HitButton->Pressed && Disabled) {
        Shake.velocity += kick;
    }
    if (HitButton->Clicked) {
        On = !On;
    }
    // Runs after the flip, so the fade starts in the frame of the click.
    OnAmount.Update(dt, On ? 1.0f : 0.0f);
    Shake.Update(dt);
    const float volume = GetEffectiveOpacity();
    if (HitButton->Pressed) {
        if (Disabled) {
            Shake.velocity += kick;
        } else {
            app->PlaySound(UiSoundGroup::kPress, volume);
        }
    }
    if (HitButton->HoverEntered && !AreHoverSoundsMuted(*this) && !Disabled) {
        app->PlaySound(UiSoundGroup::kHover, volume);
    }
}

void Toggle::Render() {
    const float d = Disabled ? 1.0f : 0.0f;
    const float q = HitButton->HoverAmount.value;
    koMath::Vector e; // fill
    koMath::Vector f; // indicator
    koMath::Vector g; // hover fill
    koMath::Vector k; // lines and caption
    float brightness = 1.0f;
    if (Plain) {
        brightness = GetHighlightBrightness(q, 1.0f, 0.0f);
        e = LerpColor(app->GetColor(3), app->GetColor(8), ActiveAmount.value);
        f = e;
        g = e;
        k = e;
    } else {
        e = LerpColor(app->GetColor(1), app->GetColor(5), d);
        f = app->GetColor(2);
        // When disabled, the outer blend returns to the plain fill, so hovering adds no tint.
        g = LerpColor(LerpColor(e, f, kHoverTint), e, d);
        k = LerpColor(f, {0.8f * e.x, 0.8f * e.y, 0.8f * e.z, e.w}, d);
    }
    const float lineAlpha = Plain ? 1.0f : 0.75f;
    const koMath::Vector lines{k.x, k.y, k.z, k.w * lineAlpha};

    GeometryGenerator* geometry = GetGeometryGenerator();
    if (geometry != nullptr) {
        geometry->StartShape();
        if (DrawFill) {
            // A vertical gradient that is flat without hover; under the pointer the tint is full
            // at the bottom edge and gone at the top.
            const koMath::Vector bottom = LerpColor(e, g, q);
            geometry->GenerateLine(
                {bottom, LerpColor(bottom, e, 0.5f), e, 0.0f, -Height / 2, 0.0f, Height / 2, 0.0f, Width, 1, false});
        }
        const Bounds box = GetLayout().indicator;
        const float s = 2.5f * FrameThickness * GetEffectiveSizeScale();
        const Bounds mark = box.Inset(s, s);
        // The mark is generated in the off state too, with an alpha of 0.
        const koMath::Vector markColor{f.x, f.y, f.z, f.w * OnAmount.value};
        geometry->GenerateLine({markColor, markColor, markColor, mark.CenterX(), mark.y0, mark.CenterX(), mark.y1, 0.0f,
                                mark.Width(), 1, false});
        if (DrawFrame) {
            geometry->GenerateFrame({0.0f, 0.0f, Width, Height, FrameThickness, lines});
        }
        geometry->GenerateFrame({box.CenterX(), box.CenterY(), box.Width(), box.Height(), FrameThickness, lines});
        DrawWidgetShape(this, geometry->EndShape(), GetEffectiveOpacity() * brightness, kDefaultDrawLayer,
                        GetStageFlags(*this));
    }
    // Outside the geometry check, so the caption gets its colour even when there is no generator.
    CaptionLabel->Opacity = brightness;
    CaptionLabel->Color = k;
}
