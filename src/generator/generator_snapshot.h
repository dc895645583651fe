// The generator's part of the generator modes' state records: published on the simulation thread, read and
// interpolated on the main thread. Plain data, copied by value.
#pragma once

#include <cstdint>

struct GeneratorSnapshot {
    // Every field 0.
    void Clear();
    // out = blend of a (x = 0) and b (x = 1): gear numbers and ratios switch to b at x >= 0.5, every other field
    // (the unwrapped rotor angle included) is linear. `out` may alias a or b.
    static void Interpolate(double x, const GeneratorSnapshot& a, const GeneratorSnapshot& b, GeneratorSnapshot* out);

    int32_t gearIndex = 0; // 4 range gear + splitter gear - 5; 0..23 when both are in gear
    int32_t rangeGear = 0;
    int32_t splitterGear = 0;
    double rangeEngagement = 0.0;    // 0..1
    double splitterEngagement = 0.0; // 0..1
    double rangeRatio = 0.0;         // rotor over shaft speed
    double splitterStep = 0.0;       // 1, 1.175, 1.35 or 1.525
    double transmissionRatio = 0.0;  // rotor over belt-side pulley speed
    double energy = 0.0;             // J
    double power = 0.0;              // W, smoothed
    double voltage = 0.0;            // V
    double rotorAngle = 0.0;         // rad, unwrapped
    double splitterSlip = 0.0;       // rad/s
    double rangeSlip = 0.0;          // rad/s
};
