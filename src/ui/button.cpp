// Hit shapes, press and release with the refusal notices, auto-repeat and the hover, hit and held amounts.
#include "ui/button.h"

#include "app/game_application.h"
#include "app/math_constants.h"

#include <cmath>

namespace {

// Turns pointer presses and releases on a shape into one-frame flags and drives three smoothed
// amounts. Press starts Held, Update raises Pressed again while Held with AutoRepeat, and Release
// ends Held and decides whether it was a click. LateRender wipes the flags, so owners have to poll
// them before it runs.
bool IsPausedState(int32_t state) {
    return state == 2 || state == 3 || state == 9;
}

} // namespace

bool Button::HitTest() {
    if (IsHidden() || !InputEnabled || IsInputBlocked(*this)) {
        return false;
    }
    if (HotKey != kNoHotKey && !app->engine.IsKeyDown(HotKey)) {
        return false;
    }
    return ShapeContains(GetLocalMousePosition());
}

bool Button::ShapeContains(koMath::Vector local) const {
    const float x = local.x;
    const float y = local.y;
    const float r2 = x * x + y * y;
    const bool inRing = InnerRadius * InnerRadius <= r2 && r2 <= OuterRadius * OuterRadius;
    switch (HitShape) {
    case kRing:
        return inRing;
    case kRectangle:
        return std::fabs(x) <= Width / 2 && std::fabs(y) <= Height / 2;
    case kSector: {
        if (!inRing) {
            return false;
        }
        // atan2 gives -pi to pi; adding a full turn and taking the remainder maps that to 0 up to
        // 2 pi, the range of the sector limits. Straight down, -pi/2, becomes 3 pi/2.
        const double a = std::fmod(std::atan2(static_cast<double>(y), static_cast<double>(x)) + kTwoPi, kTwoPi);
        if (SectorStart <= SectorEnd) {
            return SectorStart <= a && a <= SectorEnd;
        }
        // A sector from 5.5 to 0.5 rad accepts 6.0 and 0.2 but not 3.0.
        return a >= SectorStart || a <= SectorEnd;
    }
    default:
        return false;
    }
}

bool Button::Press() {
    const int32_t state = GetInteractionState();
    if (!InteractionStates::IsInteractive(state)) {
        if (IsPausedState(state)) {
            app->NotifyGamePaused();
        } else {
            app->NotifyNoAccess();
        }
        return false;
    }
    PressPosition = GetLocalMousePosition();
    Held = true;
    Pressed = true;
    return true;
}

bool Button::Release(bool cancelled) {
    // Cleared before the state check, so a button that stopped accepting input during the press
    // does not stay held.
    Held = false;
    if (!InteractionStates::IsInteractive(GetInteractionState())) {
        return false;
    }
    Released = true;
    // HitTest applies all its conditions again, so letting go of the hot key before the mouse
    // button also prevents the click.
    if (cancelled || !HitTest()) {
        return false;
    }
    Clicked = true;
    ClickLatched = true;
    return true;
}

void Button::OnInitialize() {
    for (SmoothedValue* amount : {&HitAmount, &HoverAmount, &HeldAmount}) {
        amount->Init(0.0f, 0.1f, 0.0f, 1.0f);
    }
}

void Button::Process(float dt) {
    const bool accepting = InteractionStates::IsInteractive(GetInteractionState());
    HitAmount.Update(dt, HitTest() ? 1.0f : 0.0f);
    HoverAmount.Update(dt, (ContainsHoveredObject() && accepting) ? 1.0f : 0.0f);
    HeldAmount.Update(dt, Held ? 1.0f : 0.0f);
}

// The interval timer is re-armed in the update after it fired, so the real repeat period is the interval plus
// one frame.
void Button::Update(float dt) {
    for (Timer* timer : {&repeatDelay, &repeatInterval}) {
        timer->remaining = std::fmax(timer->remaining - dt, 0.0);
    }
    if (!Held || !AutoRepeat) {
        // Disarming both timers makes the next press wait the full delay again.
        repeatDelay = {};
        repeatInterval = {};
        return;
    }
    // The armed flag tells a timer that has run out from one not yet started, as both have 0
    // remaining. With dt 0.1 the first update after a press arms the delay, the fourth finds it
    // expired and arms the interval, and the fifth raises Pressed.
    if (!repeatDelay.armed) {
        repeatDelay = {kRepeatDelay, true};
    }
    if (repeatDelay.remaining > 0.0) {
        return;
    }
    if (!repeatInterval.armed) {
        repeatInterval = {kRepeatInterval, true};
    }
    if (repeatInterval.remaining > 0.0) {
        return;
    }
    repeatInterval.armed = false;
    Pressed = true;
}

void Button::LateRender() {
    Clicked = false;
    Pressed = false;
    Released = false;
    HoverEntered = false;
}

koMath::Vector Button::GetDragOffset() {
    if (!Held) {
        return {};
    }
    const koMath::Vector mouse = GetLocalMousePosition();
    return {mouse.x - PressPosition.x, mouse.y - PressPosition.y, 0.0f, 0.0f};
}

void Button::ResetPressPosition() {
    PressPosition = GetLocalMousePosition();
}
