// An endless or counted on/off pulse at a set frequency, smoothed; the application's four master pulses and
// some panels' own. Main thread only.
#pragma once

#include "graphics/smoothed_value.h"

#include <cstdint>

struct Blinker {
    static constexpr int32_t kUnlimited = INT32_MAX;

    Blinker();

    // Toggles per second; the output's cutoff becomes ((1 - sharpness) 5 + sharpness 0.05) f.
    void SetFrequency(float hz);
    // Counts the timer down and toggles the output target between 1 and the low level, then steps the output.
    void Update(float dt);

    float sharpness = 0.96f;
    float frequency = 2.0f; // toggles per second
    float timer = 0.0f;     // s to the next toggle
    float lowLevel = 0.0f;  // output target of the off phase
    int32_t pulsesLeft = kUnlimited;
    bool active = false;
    SmoothedValue output; // the pulse, 0..1
};

// The smoothing cutoff (Hz) shared by blinkers and the pulses that follow them.
float PulseCutoff(float sharpness, float frequency);
