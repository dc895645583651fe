// The blueprint grid behind every mode's scene (three line densities and a thin frame over the visible area) and
// the logo button in its lower-right corner: pressing the logo 13 times asks the simulation for demon mode, a
// five-letter code typed on the keyboard asks it to leave. Main thread only.
#pragma once

#include "graphics/game_object.h"
#include "kos_math.h"
#include "simulation/followers.h"

#include <array>
#include <cstdint>

class Button;
class StaticObject;

class DemonModeButton : public GameObject {
public:
    static constexpr int32_t kPressesToEnter = 13;
    static constexpr double kKickVelocity = 30.0; // added to the wobble spring per press, alternating in sign
    static constexpr int32_t kCodeLength = 5;

    void OnInitialize() override; // the logo sprite, the hit button and the wobble spring
    void Process(float dt) override;
    void Render() override;

    // Enabled becomes the current mode's demon-mode-allowed flag (false without a mode). The game mode calls it
    // when it synchronises its scene objects.
    void UpdateEnabled();

    SpringFollower wobble; // sideways shake of the logo, local units / 0.001
    StaticObject* logo = nullptr;
    Button* hitButton = nullptr;
    int32_t pressCount = 0; // presses since the last entry request
    int32_t kickCount = 0;  // its parity picks the direction of the next kick
    bool enabled = true;
    std::array<uint8_t, kCodeLength> keyRing{}; // the last letters typed from the code's letters; 0 = none
    int32_t ringPosition = 0;                   // slot the next letter goes to
};

class GridObject : public GameObject {
public:
    void OnInitialize() override; // creates the logo button
    void Update(float dt) override;
    void Render() override;

    // The visible area less the margin, snapped to the pixel grid, relative to the grid's origin (min x, min y,
    // max x, max y).
    koMath::Vector GetViewRect();

    DemonModeButton* demonModeButton = nullptr; // child; null until initialised
};
