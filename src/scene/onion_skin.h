// A see-through overlay: while the mouse rests on its round hotspot the overlay object fades to 0.8 opacity, so
// that what lies beneath shows through. The owner sets the overlay and places the skin. Main thread only.
#pragma once

#include "graphics/game_object.h"

class Button;

class OnionSkin : public GameObject {
public:
    static constexpr float kDefaultHitRadius = 0.01f; // local units

    // Creates the hotspot: a disc of the default radius that shows the default cursor.
    void OnInitialize() override;
    // Overlay opacity = 1 - 0.2 x the hotspot's hover amount; nothing without an overlay.
    void Process(float dt) override;
    // The hotspot disc's radius.
    void SetHitRadius(float radius);

    GameObject* Overlay = nullptr; // not owned; may stay null
    Button* Hotspot = nullptr;     // child
};
