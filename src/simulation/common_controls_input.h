// Input record of the common controls: written by the game mode on the main thread into the pending record,
// read interpolated on the simulation thread.
#pragma once

#include <cstdint>

struct alignas(32) CommonControlsInput {
    static constexpr int32_t kValueCount = 8;

    double zoom = 1.0;                             // 0.01..100, carried only to be saved with the camera
    double listenerView[4] = {0.0, 0.0, 0.0, 0.0}; // centre x, centre y, listener distance, 1; each within +-100
    uint8_t paused = 0;                            // nearer record
    double values[kValueCount] = {};               // 0..1, meaning decided by the models

    static void Lerp(double x, const CommonControlsInput& older, const CommonControlsInput& newer,
                     CommonControlsInput* out);
};
