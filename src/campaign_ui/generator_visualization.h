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
    // How far the coils have turned into a blur at this speed (rpm): 0 up to 20 rpm, 1 from 70 rpm, linear
    // between; a negative or non-finite speed counts as stopped.
    static double BlurAmount(double rpm);
    // Opacities of the crisp coils and of each blur layer for a blur amount c: 1 - 0.75 c and 0.25 c.
    static float CoilsOpacity(double blur);
    static float BlurOpacity(double blur);

    // Builds the housing, the pulley with its coils and the two blur layers.
    void OnInitialize() override;
    // Turns the pulley to the rotor angle and fades the coils and blurs for the speed.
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
