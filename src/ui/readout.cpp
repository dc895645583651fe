// Read-out refresh, pinning, the R hold, the text layout and the leader line.
#include "ui/readout.h"

#include "app/game_application.h"
#include "graphics/geometry_generator.h"
#include "graphics/geometry_math.h"
#include "graphics/math_helpers.h"
#include "kos_key_codes.h"
#include "ui/button.h"
#include "ui/slider_input.h"
#include "ui/text_label.h"
#include "ui/widget_support.h"

#include <algorithm>
#include <cmath>

// The chain must end in a box without a master; a cycle would never return. The getters for
// visibility and bounce read the root, so a follower fades and bounces with it.
const Readout& Readout::Root() const {
    const Readout* root = this;
    while (root->Master != nullptr) {
        root = root->Master;
    }
    return *root;
}

float Readout::GetVisibility() const {
    return std::max(GetPinnedVisibility(), GetHoverVisibility());
}

// Value and target are set together, which skips the fade. A hovered box stays open when unpinned.
// Only this box's own fade is written, so a box with a Master keeps showing its root's visibility.
void Readout::SetPinned(bool pinned) {
    Pinned = pinned;
    const float end = ((Hovered || pinned) && !Disabled) ? 1.0f : 0.0f;
    PinnedVisibility.target = end;
    PinnedVisibility.value = end;
}

void Readout::BeginFrame() {
    HoverRequest = false;
}

void Readout::LateRender() {
    // Requests made between BeginFrame and here take effect in the next frame, so it does not
    // matter whether the owner runs before or after this box.
    Hovered = HoverRequest;
}

void Readout::OnInitialize() {
    HitButton = AddChild<Button>();
    HitButton->HitShape = Button::kRing;
    // An inner radius of 0 makes the ring a full disc.
    HitButton->InnerRadius = 0.0f;
    HitButton->InteractiveWhenHidden = true;
    for (TextLabel** label : {&TitleLabel, &ValueLabel, &SecondValueLabel, &HintLabel}) {
        *label = AddChild<TextLabel>();
    }
    // This overwrites a linger time set earlier, so owners must set theirs after initialisation.
    HoverLingerTime = 0.0f;
    PinnedVisibility.Init(0.0f, 0.1f, 0.0f, 1.0f);
    HoverVisibility.Init(0.0f, 0.1f, 0.0f, 1.0f);
    SpringFollower::Settings bounce;
    bounce.frequency = 2.0;
    bounce.damping = 0.5;
    bounce.lowerLimit = 0.0;
    bounce.upperLimit = 1.0;
    bounce.speedLimit = DBL_MAX;
    Bounce.Configure(bounce);
}

// The values are copied at the start of the Process after the refresh clock ran out, so an owner that formats
// them only while RefreshNow is set formats them four times a second.
void Readout::Process(float dt) {
    // A held button pulls the bounce to 0.1, which Update turns into text 10 % larger.
    Bounce.target = HitButton->Held ? 0.1 : 0.0;
    Bounce.Update(dt);
    if (RefreshNow) {
        DisplayedValue = Value;
        DisplayedSecondValue = SecondValue;
        RefreshNow = false;
    }
    RefreshTimer += dt;
    // The clamp caps fast refreshing at one second, whatever larger time the owner wrote. While
    // any is left, RefreshNow is raised on each Process.
    FastRefreshTime = std::clamp(FastRefreshTime - dt, 0.0f, 1.0f);
    if (RefreshTimer >= RefreshInterval || FastRefreshTime != 0.0f) {
        RefreshNow = true;
        RefreshTimer = 0.0f;
    }
    if (HitButton->Pressed) {
        // Only the flag flips here; Update then fades the box, unlike SetPinned.
        Pinned = !Pinned;
    }
    const bool holding =
        app->engine.IsKeyDown(koKey::kR) && HitButton->ContainsHoveredObject() && HoldAllowed && HoldToReset;
    const float before = HoldProgress;
    // Progress drains as fast as it fills: 0.6 s of holding followed by 0.2 s without leaves 0.4,
    // so another 0.6 s is needed.
    HoldProgress = std::clamp(HoldProgress + (holding ? dt : -dt), 0.0f, 1.0f);
    // Testing the crossing raises the request once per completed hold. Progress must first fall
    // below 1 before it can fire again, even if R stays down.
    if (before < 1.0f && HoldProgress >= 1.0f) {
        ResetRequested = true;
        app->PlaySound(UiSoundGroup::kConfirm, 1.0f);
    }
    HoverLinger = std::max(0.0f, HoverLinger - dt);
    if (HitButton->Pressed) {
        app->PlaySound(UiSoundGroup::kConfirm, 1.0f);
    }
}

float Readout::TextDirection() const {
    // The signs multiply, so a Side of -1 swaps the text to the other side of Offset: a negative x
    // with Side -1 runs right.
    return ((Offset.x < 0.0f) ? -1.0f : 1.0f) * Side;
}

// Dim while only hovered or only pinned, bright while both; follows the highlight pulse.
float Readout::Brightness() const {
    return GetHighlightBrightness(GetHoverVisibility(), GetPinnedVisibility(), 1.0f);
}

void Readout::Update(float dt) {
    HitButton->OuterRadius = (HitMargin + 1.0f) * DotRadius;
    PinnedVisibility.Update(dt, ((Hovered || Pinned) && !Disabled) ? 1.0f : 0.0f);
    if (HitButton->ContainsHoveredObject() || ForceShown) {
        HoverLinger = HoverLingerTime;
        HoverShown = true;
    } else if (HoverLinger == 0.0f) {
        // HoverLinger counts down in Process; with a linger time of 0 the box starts fading at the
        // first Update without a hover.
        HoverShown = false;
    }
    HoverVisibility.Update(dt, ((HoverShown || ForceShown) && !Disabled) ? 1.0f : 0.0f);
    HitButton->Hidden = Disabled || !Clickable;
    HitButton->transform.SetPosition({Anchor.x, Anchor.y, 0.0f, 1.0f});

    const int32_t mode = (TextDirection() < 0.0f) ? TextLabel::kRightAligned : TextLabel::kSingleLine;
    for (TextLabel* label : {TitleLabel, ValueLabel, SecondValueLabel, HintLabel}) {
        if (label->LayoutMode != mode) {
            label->LayoutMode = mode;
            label->Relayout = true;
        }
    }
    const float b = Brightness();
    // Sizes and line steps below are multiples of g, so the block scales about Offset during a
    // bounce.
    const float g = (GetBounce() + 1.0f) * TextSize;
    const float x = Offset.x;
    const float oy = Offset.y;
    const koMath::Vector plain = app->GetColor(3);

    // Extra title lines push the start up by 1.35 g each, 1.5 times the 0.9 g text height, so the
    // last title line stays at Offset.
    TitleLabel->transform.SetPosition({x, oy + (TitleLines - 1) * 1.35f * g, 0.0f, 1.0f});
    TitleLabel->SetTextHeight(0.9f * g);
    TitleLabel->SetText(Title);
    TitleLabel->Color = plain;
    TitleLabel->Opacity = b;

    const float y1 = oy - 1.5f * g;
    const float s = SmootherStep(std::clamp(app->GetDarkModeBlend(), 0.0f, 1.0f));
    const float active = GetActivePulse() * ActiveAmount.value;
    ValueLabel->transform.SetPosition({x, y1, 0.0f, 1.0f});
    ValueLabel->SetTextHeight(g);
    ValueLabel->SetText(DisplayedValue);
    // The active tint reaches at most half strength with the dark mode blend at 0 and full
    // strength at 1.
    ValueLabel->Color = LerpColor(plain, app->GetColor(4), active * (0.5f + 0.5f * s));
    ValueLabel->Opacity = std::clamp(b * (1.0f + 0.5f * ActiveAmount.value), 0.0f, 1.0f);

    // With g = 0.0025 and one value line, y1 is 0.00375 below Offset and y2 0.0075 below. Unused
    // second lines take no space, so the hint moves up.
    float y2 = y1 - ValueLines * 1.5f * g;
    const bool secondLine = !DisplayedSecondValue.empty();
    if (secondLine) {
        SecondValueLabel->transform.SetPosition({x, y2 + 0.065f * g, 0.0f, 1.0f});
        SecondValueLabel->SetTextHeight(0.85f * g);
        SecondValueLabel->SetText(DisplayedSecondValue);
        SecondValueLabel->Color = plain;
        SecondValueLabel->Opacity = b;
        y2 -= SecondValueLines * 1.275f * g;
    } else {
        // Clearing the text removes a second line left from an earlier refresh.
        SecondValueLabel->SetText("");
    }

    if (HoldToReset) {
        const float hintY = secondLine ? y2 - 0.0875f * g : y2 + 0.0625f * g;
        HintLabel->transform.SetPosition({x, hintY, 0.0f, 1.0f});
        HintLabel->SetTextHeight(0.75f * g);
        HintLabel->SetText(Hint);
        HintLabel->Color = plain;
        // The hint fades out as the hold fills, and the hover limit keeps it off a box that is
        // merely pinned.
        HintLabel->Opacity =
            std::min((1.0f - HoldProgress) * b, std::max(GetHoverVisibility(), HitButton->HoverAmount.value));
    } else {
        HintLabel->SetText("");
    }
}

void Readout::Render() {
    if (GetVisibility() < 0.001f) {
        return;
    }
    GeometryGenerator* geometry = GetGeometryGenerator();
    if (!ShowLeaderLine || geometry == nullptr) {
        return;
    }
    // The line thickens with the bounce, from 0.0009 at rest to 0.0014 at 0.1.
    const float w = 0.0009f + 0.005f * GetBounce();
    const float dir = TextDirection();
    const koMath::Vector p0{Offset.x - 0.001f * dir, Offset.y - 0.0005f, 0.0f, 1.0f};
    const koMath::Vector p1{p0.x - dir * LeaderLength, p0.y, 0.0f, 1.0f};
    const koMath::Vector anchor{Anchor.x, Anchor.y, 0.0f, 1.0f};
    const koMath::Vector elbow{Anchor.x + ElbowOffset.x, Anchor.y + ElbowOffset.y, 0.0f, 1.0f};
    const koMath::Vector toward = UseElbow ? elbow : p1;
    const float dx = toward.x - anchor.x;
    const float dy = toward.y - anchor.y;
    const float length = std::hypot(dx, dy);
    float gap = (LineGapRadius == kUnsetGap) ? DotRadius : LineGapRadius;
    if (Master != nullptr) {
        // A follower ignores LineGapRadius and stops close to its anchor, 0.000725 away at rest.
        gap = 0.25f * w + 0.0005f;
    }
    const float k = (length > 0.0f) ? gap / length : 0.0f;
    // The line starts the gap's distance from the anchor, towards its first bend. If that bend
    // coincides with the anchor, k is 0 and the line starts at the anchor itself.
    const koMath::Vector start{anchor.x + dx * k, anchor.y + dy * k, 0.0f, 1.0f};
    const koMath::Vector withElbow[4] = {start, elbow, p1, p0};
    const koMath::Vector straight[3] = {start, p1, p0};
    const koMath::Vector white{1.0f, 1.0f, 1.0f, 1.0f};
    geometry->StartShape();
    geometry->GeneratePolyline({white, UseElbow ? withElbow : straight, UseElbow ? 4 : 3, 32, 0.001f, w / 2});
    const koMath::Vector color = SliderInput::ShapeTint(*this, app->GetColor(3), Brightness());
    SliderInput::DrawTintedShape(*this, transform.GetWorldMatrix(), geometry->EndShape(), color, 1.0f);
}
