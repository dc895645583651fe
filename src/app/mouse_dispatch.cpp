// Mouse dispatch: scroll target, hover and capture by input priority, capture end, wheel and cursor choice.
#include "app/game_application.h"
#include "app/mode_view.h"

#include "app/game_mode.h"
#include "graphics/game_object.h"
#include "kos_key_codes.h"
#include "kos_window.h"
#include "kos_window_system.h"

#include <algorithm>

namespace {

// Turns the mouse state into hover, press, release, scroll and cursor changes on the active
// objects, and works out the interface scale. DispatchMouse samples the engine and passes the
// sample to DispatchMouseInput, which picks targets through ChooseByPriority. The captured and
// hovered objects and the last wheel value carry over between calls, and while an object is
// captured no new hover is chosen. FollowModeView supplies the view size and zoom from which
// UpdateUiScale derives the scales.
constexpr int kLeftButton = 0;
constexpr int kRightButton = 1;
constexpr float kScrollScale = 0.001f; // Scroll amount per wheel unit

} // namespace

// Walks the active list in order; an accepted object replaces the choice at greater or equal priority, so the
// later of equals wins.
template <class Accept> GameObject* GameApplication::ChooseByPriority(Accept accept) const {
    // Stays null when no object is accepted. With priorities 1, 3, 3, 2 in list order the second 3
    // is chosen.
    GameObject* choice = nullptr;
    for (GameObject* object : activeObjects) {
        if (!IsEligible(object) || !accept(object)) {
            continue;
        }
        if (choice == nullptr || object->InputPriority >= choice->InputPriority) {
            choice = object;
        }
    }
    return choice;
}

void GameApplication::DispatchMouse() {
    MouseInput input;
    input.leftPressed = engine.ProcessMouseButtonDown(kLeftButton);
    input.rightPressed = engine.ProcessMouseButtonDown(kRightButton);
    input.leftReleased = engine.ProcessMouseButtonUp(kLeftButton);
    input.rightReleased = engine.ProcessMouseButtonUp(kRightButton);
    input.altHeld = engine.IsKeyDown(koKey::kAlt);
    input.windowActive = engine.window != nullptr && engine.window->IsActive();
    input.wheel = engine.GetMouseWheel();
    // Starting at -1 makes coordinates that are left unset count as outside the window.
    int mx = -1;
    int my = -1;
    engine.GetMousePos(&mx, &my);
    input.insideClient =
        engine.window != nullptr && mx >= 0 && my >= 0 && mx < engine.GetScreenWidth() && my < engine.GetScreenHeight();
    DispatchMouseInput(input);
    // The shape is set only when it differs, and only while the pointer is inside the client area.
    if (input.insideClient && engine.windowSystem != nullptr && engine.windowSystem->GetCursorShape() != chosenCursor) {
        engine.windowSystem->SetCursorShape(chosenCursor);
    }
}

// Needs a captured object, since it is called without a null check; both callers test for one
// first.
void GameApplication::ReleaseCapture() {
    if (engine.window != nullptr) {
        engine.window->ReleaseMouse();
    }
    GameObject* released = captured;
    // Cleared before Release runs, so code called from there finds no capture in force.
    captured = nullptr;
    released->Release(false);
}

void GameApplication::DispatchMouseInput(const MouseInput& input) {
    scrollTarget = ChooseByPriority([](GameObject* object) { return object->WantsScroll(); });

    if (captured == nullptr) {
        GameObject* left = ChooseByPriority([&input](GameObject* object) {
            return !object->UsesRightButton && (!object->NeedsAlt || input.altHeld) && object->HitTest();
        });
        GameObject* right = ChooseByPriority([&input](GameObject* object) {
            return object->UsesRightButton && (!object->NeedsAlt || input.altHeld) && object->HitTest();
        });
        // Hover normally follows left-button objects; a right-button object becomes the hovered
        // one only when pressed. If both buttons go down together, the left one wins.
        GameObject* newHovered = left;
        if (input.leftPressed && left != nullptr) {
            captured = left;
        } else if (input.rightPressed && right != nullptr) {
            captured = right;
            newHovered = right;
        }
        // HoverEnter runs only when the hovered object changes, and before Press when the same
        // input also captures it.
        if (newHovered != nullptr && newHovered != hovered) {
            newHovered->HoverEnter();
        }
        hovered = newHovered;
        if (captured != nullptr) {
            captured->Press();
            if (engine.window != nullptr) {
                engine.window->CaptureMouse();
            }
        }
    }

    // Losing the active window ends a capture at once, even one begun just above, so no object
    // stays pressed while the release goes elsewhere.
    if (!input.windowActive) {
        if (captured != nullptr) {
            ReleaseCapture();
        } else if (engine.window != nullptr) {
            engine.window->ReleaseMouse();
        }
        scrollTarget = nullptr;
    }

    if (captured != nullptr) {
        // Only the button the object uses can end its capture. A press and release in the same
        // sample give Press and then Release within this one call.
        const bool buttonReleased = captured->UsesRightButton ? input.rightReleased : input.leftReleased;
        if (!MayRun(captured) || buttonReleased || !InteractionStates::IsInteractive(captured->GetInteractionState())) {
            ReleaseCapture();
        }
    }

    // Asked again because the callbacks above may have changed what the target wants or whether it
    // may run.
    if (scrollTarget != nullptr && scrollTarget->WantsScroll() && MayRun(scrollTarget)) {
        // The wheel value is a running total. From 240 to 360 the delta is 120, giving Scroll
        // about 0.12 and ScrollSteps 120.
        const int32_t delta = input.wheel - lastWheel;
        if (delta != 0) {
            scrollTarget->Scroll(static_cast<float>(delta) * kScrollScale);
            scrollTarget->ScrollSteps(delta);
        }
    } else {
        scrollTarget = nullptr;
    }
    // Updated even without a target, so wheel movement made over nothing does not reach a later
    // target as a jump.
    lastWheel = input.wheel;

    // Outside the client area chosenCursor keeps its last value.
    if (!input.insideClient) {
        return;
    }
    if (captured != nullptr) {
        chosenCursor = InteractionStates::IsInteractive(captured->GetInteractionState()) ? captured->PressCursor
                                                                                         : koCursorShape::Forbidden;
    } else if (hovered != nullptr) {
        chosenCursor = InteractionStates::IsInteractive(hovered->GetInteractionState()) ? hovered->HoverCursor
                                                                                        : koCursorShape::Forbidden;
    } else {
        chosenCursor = koCursorShape::Arrow;
    }
}

// The view rectangle fits the window less the margin on both axes; pixel centres sit on whole multiples of the
// scale from the view centre, shifted half a pixel on an axis whose screen size is even.
float GameApplication::UiScaleFor(int32_t width, int32_t height, float viewWidth, float viewHeight) {
    const int32_t margin = MarginFor(width, height);
    // At least 1, so a window smaller than its margin cannot cause a division by zero or a
    // negative scale.
    const float usableWidth = static_cast<float>(std::max(width - margin, 1));
    const float usableHeight = static_cast<float>(std::max(height - margin, 1));
    // The result is view units per pixel, and the tighter axis decides. A 16 by 9 view in 800 by
    // 300 usable pixels gives max(0.02, 0.03) = 0.03, leaving spare width.
    return std::max(viewWidth / usableWidth, viewHeight / usableHeight);
}

void FollowModeView(GameApplication& app) {
    const GameMode* mode = app.GetCurrentMode();
    if (mode != nullptr) {
        app.zoom = mode->GetZoom();
        const std::array<float, 2> camera = mode->GetCameraPosition();
        app.cameraPosition = {camera[0], camera[1], 0.0f, 0.0f};
        const Bounds view = mode->GetViewRect();
        app.viewWidth = view.Width();
        app.viewHeight = view.Height();
        app.viewCenter = {view.CenterX(), view.CenterY(), 0.0f, 0.0f};
    } else {
        // The view size and centre keep their previous values here.
        app.zoom = 1.0f;
        app.cameraPosition = {};
    }
}

void GameApplication::UpdateUiScale() {
    uiScale = UiScaleFor(GetScaledWidth(), GetScaledHeight(), viewWidth, viewHeight);
    cameraScale = uiScale * zoom;
    // Without a mode, viewCenter may still hold the last mode's centre, so the origin is used
    // instead.
    const koMath::Vector center = currentMode != nullptr ? viewCenter : koMath::Vector{};
    pixelOffset = {center.x + (GetScreenWidth() % 2 == 0 ? uiScale * 0.5f : 0.0f),
                   center.y + (GetScreenHeight() % 2 == 0 ? uiScale * 0.5f : 0.0f), 0.0f, 0.0f};
}
