// The drawn AC generator: a housing with a pulley whose coil assembly turns with the rotor, and two blurred coil
// layers that fade in as the rotor speeds up, so that a fast generator reads as a spinning blur. It holds no
// simulation state: its owner writes the rotor speed and angle every frame. Used by the generator sandbox's
// panel, the campaign scene and the main menu's generator page. Main thread only.
#pragma once

#include "graphics/game_object.h"

class OnionSkin;
class StaticObject;

class GeneratorVisualization : public GameObject {
public:
    // Builds the housing, the pulley with its coils and the two blur layers.
    void OnInitialize() override;
    // Turns the pulley to the rotor angle (reduced by whole turns) and fades the coils into the blurs with speed:
    // with c = clamp((rpm - 20) / 50, 0, 1), the coils show at 1 - 0.75 c and each blur at 0.25 c; a negative or
    // broken speed counts as stopped, a broken angle as 0.
    void Update(float dt) override;
    // Highlights the coils (interaction state 8) or returns them to normal (0).
    void SetHighlight(bool on);

    double Speed = 0.0;      // rpm, written by the owner
    double RotorAngle = 0.0; // rad, unwrapped; written by the owner

    // Children, created by OnInitialize; not owned (the application's lists own every object).
    StaticObject* Housing = nullptr;
    StaticObject* Coils = nullptr;
    StaticObject* CoilsBlur = nullptr;
    StaticObject* CoilsBlurInner = nullptr;
    OnionSkin* Pulley = nullptr;
};
