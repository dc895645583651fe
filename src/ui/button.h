// The invisible hit region behind everything clickable: a ring, centred rectangle or ring sector in the object's
// local space that turns the mouse dispatcher's events into one-frame flags its owner polls. Main thread only.
#pragma once

#include "graphics/game_object.h"
#include "graphics/smoothed_value.h"
#include "ui/widget_support.h"

#include <cstdint>
#include <numbers>

class Button : public GameObject {
public:
    enum Shape : int32_t { kRing = 0, kRectangle = 1, kSector = 2 };
    static constexpr double kRepeatDelay = 0.25;    // s from the press to the first auto-repeat
    static constexpr double kRepeatInterval = 0.05; // s between later auto-repeats (plus one frame)

    // Fails when hidden, input-disabled, blocked (own or inherited), its hot key is not held, or the mouse lies
    // outside the shape.
    bool HitTest() override;
    // Accepted only in interaction states 0, 1 and 8; otherwise posts the "GAME PAUSED" notice (states 2, 3, 9)
    // or the "NO ACCESS" notice and returns false.
    bool Press() override;
    // Always ends Held; in an accepting state raises Released, and Clicked with ClickLatched when the pointer is
    // still over the button and the release was not cancelled.
    bool Release(bool cancelled) override;
    void HoverEnter() override { HoverEntered = true; }
    void OnInitialize() override;
    void Process(float dt) override; // the three amounts
    void Update(float dt) override;  // auto-repeat
    void LateRender() override;      // clears the one-frame flags

    // While Held, the local mouse position minus PressPosition; else (0, 0). x and y of the result.
    koMath::Vector GetDragOffset();
    // PressPosition becomes the current local mouse position (draggers call it after reading the offset).
    void ResetPressPosition();

    int32_t HotKey = kNoHotKey; // engine key code that must be held for the button to hit
    int32_t HitShape = kRectangle;
    koMath::Vector PressPosition{}; // x, y: local mouse position at the last press or reset
    bool Held = false;              // between an accepted press and the next release
    bool ClickLatched = false;      // set with Clicked; only an owner that consumes it clears it
    bool Clicked = false;           // this frame: released over the button
    bool Pressed = false;           // this frame: pressed, or an auto-repeat fired
    bool Released = false;          // this frame: released anywhere
    bool HoverEntered = false;      // this frame: the pointer entered
    bool AutoRepeat = false;        // repeat Pressed while held
    bool InputEnabled = true;       // false fails every hit test
    float OuterRadius = 0.0f;       // ring and sector shapes, local units
    float InnerRadius = 0.0f;
    float Width = 0.0f; // rectangle shape, centred on the origin
    float Height = 0.0f;
    float SectorStart = 0.0f;                                     // rad, counter-clockwise from +x
    float SectorEnd = static_cast<float>(2.0 * std::numbers::pi); // rad; below SectorStart the sector wraps through 0
    SmoothedValue HitAmount;                                      // follows the hit test
    SmoothedValue HoverAmount; // follows hovering (this button or a descendant) while input is accepted
    SmoothedValue HeldAmount;  // follows Held

private:
    struct Timer {
        double remaining = 0.0; // s
        bool armed = false;
    };
    bool ShapeContains(koMath::Vector local) const;

    Timer repeatDelay;
    Timer repeatInterval;
};
