// A float that follows a target with a first-order lag, stepped at a fixed internal rate so that the animation
// is the same at any frame rate. Main thread only.
#pragma once

#include <cfloat>

struct SmoothedValue {
    static constexpr float kDefaultStep = 1.0f / 120.0f; // s
    static constexpr float kMaxBacklog = 60.0f;          // s of time caught up by one update at most

    // target and value both become `initial`; sets the time constant (s) and the target's limits. The step and
    // the accumulated time are left alone.
    void Init(float initial, float newTimeConstant, float lower, float upper);
    // Time constant from a cutoff frequency (Hz): 1 / (2 pi f).
    void SetCutoffFrequency(float hz);
    // Adds dt (s) to the accumulated time and runs one lag step per whole fixed step in it, the target moving
    // from the previous target to the clamped new one across the substeps; the rest carries over.
    void Update(float dt, float newTarget);
    // The limits applied to a target; a NaN target becomes the lower limit.
    float ClampTarget(float t) const;

    float target = 0.0f;
    float value = 0.0f;
    float timeConstant = 0.5f; // s
    float step = kDefaultStep; // s
    float accumulator = 0.0f;  // s received and not yet stepped
    float previousAccumulator = 0.0f;
    float lowerLimit = -FLT_MAX;
    float upperLimit = FLT_MAX;
};
