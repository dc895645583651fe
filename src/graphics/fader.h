// A 0-to-1 ramp toward an on/off target over a set duration. Main thread only.
#pragma once

struct Fader {
    // Stores the target and the duration (s); the value jumps to 1 when on, else to 0.
    void Reset(bool on, float newDuration);
    // Moves the value toward the target by dt / duration, clamped to 0..1 (with duration 0 it jumps there).
    // Returns the target.
    bool Update(float dt);

    bool target = false;
    float value = 0.0f;
    float duration = 0.0f; // s
};
