// State record of the common controls: published on the simulation thread, read interpolated by the game
// mode on the main thread. Revolutions and water boiled are counts since the previous record: the consumer's
// interpolated record sums them over every record it consumes.
#pragma once

#include <cstdint>

struct CommonControlsState {
    static constexpr int32_t kValueCount = 8;

    double demonBlend = 0.0;           // 0..1, linear
    uint8_t demonFlag = 0;             // nearer
    uint8_t whistleFlag = 0;           // nearer
    double minimumPressure = 101325.0; // Pa, nearer
    double maximumSpeed = 0.0;         // rad/s, nearer
    int32_t revolutions = 0;           // summed, not interpolated
    double waterBoiled = 0.0;          // summed, not interpolated
    double values[kValueCount] = {};   // nearer

    static void Lerp(double x, const CommonControlsState& older, const CommonControlsState& newer,
                     CommonControlsState* out);
    void HandOverTo(CommonControlsState* interpolated) const;
};
