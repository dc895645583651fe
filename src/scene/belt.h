// A patterned drive belt running over two pulleys; its owner moves it by a distance along the belt every frame.
// Main thread only.
#pragma once

#include "graphics/game_object.h"
#include "kos_math.h"

#include <cstdint>

class Belt : public GameObject {
public:
    static constexpr float kMaxLength = 10.0f; // m: longer belts are drawn as this long

    void Render() override;
    // Takes up the pending advance into the phase (kept within the belt's length) and returns the number of
    // points to draw (4k + 1). A belt of length 0 or a spacing that is not positive leaves the phase and the
    // pending advance alone and returns 0: nothing is drawn. A non-finite advance or phase counts as 0.
    uint64_t Advance();
    float Length() const; // m, both tangent runs and both wrapped arcs, clamped to 0..kMaxLength

    koMath::Vector FirstCentre{};  // x, y
    koMath::Vector SecondCentre{}; // x, y
    float FirstRadius = 0.0f;      // m
    float SecondRadius = 0.0f;     // m
    double PendingAdvance = 0.0;   // m along the belt, set by the owner
    double Phase = 0.0;            // m along the belt
    double Travelled = 0.0;        // m, kept by the owner
    float Shade = 1.0f;
    float BeltOpacity = 1.0f;     // multiplies both colours' alpha
    int32_t BeltLayer = 32;       // the outline's layer; the belt is drawn one above
    float PointSpacing = 0.0005f; // m
};
