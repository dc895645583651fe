// LabelButton: caption layout, sounds and shake, and the framed box drawn as one shape.
#include "ui/label_button.h"

#include "app/game_application.h"
#include "graphics/geometry_generator.h"

namespace {

constexpr double kShakeFrequency = 5.0; // Hz

} // namespace

void LabelButton::OnInitialize() {
    HitButton = AddChild<Button>();
    ConfigureShake(&Shake, kShakeFrequency);
    DisabledAmount.Init(0.0f, 0.1f, 0.0f, 1.0f);
    CaptionLabel = AddChild<TextLabel>();
    CaptionLabel->LayoutMode = TextLabel::kCentered;
    CaptionLabel->Relayout = true;
}

void LabelButton::FitToRect(const Bounds& bounds, float minWidth, float minHeight, float textScale) {
    FitBoxToRect(this, {&Width, &Height, &TextSize}, bounds, minWidth, minHeight, textScale);
}

void LabelButton::Update(float dt) {
    // The hit box takes the drawn box's size every frame, so an owner may change Width and Height
    // at any time and the clickable area follows.
    HitButton->Width = Width;
    HitButton->Height = Height;
    CaptionLabel->TextRenderer = ChooseTextRenderer(*this, TextRenderer);
    // The product is high only while the button is both held and hovered, so dragging off a held
    // button lets the caption go back to its rest size.
    const float pressAmount = HitButton->HeldAmount.value * HitButton->HoverAmount.value;
    const float h = GetCaptionHeight(TextSize, pressAmount, DisabledAmount.value);
    const auto shakeX = static_cast<float>(Shake.position);
    CaptionLabel->transform.SetPosition({shakeX, -h / 2, 0.0f, 1.0f});
    CaptionLabel->SetTextHeight(h);
    CaptionLabel->SetText(Caption);
    CaptionLabel->DrawingLayer = DrawingLayer;
    if (Icon != nullptr) {
        Icon->transform.SetPosition({shakeX, 0.0f, 0.0f, 1.0f});
        Icon->transform.scale = {h, h, h, h};
        Icon->transform.dirty = true;
        Icon->SetDrawLayer(DrawingLayer); // drawn after the box on its layer, so in front of it
    }
}

void LabelButton::Process(float dt) {
    Shake.Update(dt);
    DisabledAmount.Update(dt, Disabled ? 1.0f : 0.0f);
    const float volume = GetEffectiveOpacity();
    if (HitButton->Pressed) {
        if (Disabled) {
            // The kick is scaled by the text size, so the shake looks alike on small and large
            // buttons. It is added to the velocity, so a press during a shake builds on the motion
            // already there.
            Shake.velocity += kShakeKick * TextSize;
            app->PlaySound(UiSoundGroup::kDisabled, volume);
        } else {
            app->PlaySound(ClickSound, volume);
        }
    }
    if (HitButton->HoverEntered && !AreHoverSoundsMuted(*this) && !Disabled) {
        app->PlaySound(UiSoundGroup::kHover, volume);
    }
}

void LabelButton::Render() {
    const float d = DisabledAmount.value;
    const float q = HitButton->HoverAmount.value;
    koMath::Vector c; // base fill
    koMath::Vector b; // hover fill
    koMath::Vector t; // outline and caption
    float brightness = 1.0f;
    if (Plain) {
        brightness = GetHighlightBrightness(q, 1.0f, 0.0f);
        c = LerpColor(app->GetColor(3), app->GetColor(8), ActiveAmount.value);
        b = c;
        t = c;
    } else {
        const float k = HighlightAmount.value * GetHighlightPulse();
        const koMath::Vector p = UseCustomColors ? TextColor : app->GetColor(2);
        const koMath::Vector fill = UseCustomColors ? FillColor : app->GetColor(1);
        const koMath::Vector greyed = UseCustomColors ? LerpColor(TextColor, FillColor, 0.5f) : app->GetColor(5);
        c = LerpColor(LerpColor(fill, app->GetColor(8), k), greyed, d);
        // The outer blend returns the hover fill to the base fill as d rises: at d = 1 b equals c,
        // and hovering a disabled button no longer tints it.
        b = LerpColor(LerpColor(c, p, kHoverTint), c, d);
        // Without a fill the greyed outline and caption also lose alpha, down to half at d = 1;
        // with a fill their alpha stays that of c.
        const float w = DrawFill ? 1.0f : 1.0f - d / 2;
        t = LerpColor(p, {0.5f * c.x, 0.5f * c.y, 0.5f * c.z, w * c.w}, d);
    }

    GeometryGenerator* geometry = GetGeometryGenerator();
    if (geometry != nullptr) {
        geometry->StartShape();
        if (DrawFill) {
            // The fill stops at the middle of the frame line. With a height of 40 and a frame of 1
            // it runs from -19.5 to 19.5 and is one unit narrower than the box.
            const float f = DrawFrame ? FrameThickness : 0.0f;
            // At q = 0 the bottom colour equals c and the fill is flat; hovering turns it into a
            // gradient from b at the bottom to c at the top.
            const koMath::Vector bottom = LerpColor(c, b, q);
            geometry->GenerateLine({bottom, LerpColor(bottom, c, 0.5f), c, 0.0f, -Height / 2 + f / 2, 0.0f,
                                    Height / 2 - f / 2, 0.0f, Width - f, 1, false});
        }
        if (DrawFrame) {
            const float alpha = (Plain ? 1.0f : 0.75f) * FrameAlpha;
            geometry->GenerateFrame({0.0f, 0.0f, Width, Height, FrameThickness, {t.x, t.y, t.z, t.w * alpha}});
        }
        DrawWidgetShape(this, geometry->EndShape(), GetEffectiveOpacity() * brightness, DrawingLayer,
                        GetStageFlags(*this));
    }
    // The caption gets the outline's colour without the frame's alpha factor, so it stays stronger
    // than the frame around it.
    CaptionLabel->Opacity = brightness;
    CaptionLabel->Color = t;
    if (Icon != nullptr) {
        Icon->Opacity = brightness;
        Icon->TintColor = t;
        Icon->TintWeight = 1.0f;
    }
}
