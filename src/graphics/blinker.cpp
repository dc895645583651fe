// Master pulse: toggles every 1/frequency seconds, a full on/off cycle lasting two periods.
#include "graphics/blinker.h"

#include <cmath>

// Flips the target of a smoothed output each time a countdown runs out.
float PulseCutoff(float sharpness, float frequency) {
    return ((1.0f - sharpness) * 5.0f + sharpness * 0.05f) * frequency;
}

Blinker::Blinker() {
    output.Init(0.0f, 0.1f, 0.0f, 1.0f);
}

void Blinker::SetFrequency(float hz) {
    frequency = hz;
    output.SetCutoffFrequency(PulseCutoff(sharpness, hz));
}

void Blinker::Update(float dt) {
    if (!active) {
        timer = 0.0f;
        output.target = output.ClampTarget(0.0f);
    } else if (pulsesLeft != 0) {
        timer -= dt;
        if (timer < 0.0f) {
            const bool offToggle = output.target == 1.0f;
            output.target = output.ClampTarget(offToggle ? lowLevel : 1.0f);
            const float period = 1.0f / frequency;
            // Keeps the overshoot, so the rhythm doesn't drift: at 2 Hz a timer of -0.1 becomes
            // 0.4. A long step still toggles once: -1.2 becomes 0.3.
            timer = std::fmod(timer, period) + period;
            // Counting off toggles alone lets the last pulse finish and ends at the low level.
            if (offToggle && pulsesLeft != kUnlimited) {
                --pulsesLeft;
            }
        }
    }
    output.Update(dt, output.target);
}
