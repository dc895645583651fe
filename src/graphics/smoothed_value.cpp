// First-order lag at a fixed 120 Hz substep.
#include "graphics/smoothed_value.h"

void SmoothedValue::Init(float initial, float newTimeConstant, float lower, float upper) {
    target = initial;
    value = initial;
    timeConstant = newTimeConstant;
    lowerLimit = lower;
    upperLimit = upper;
}

void SmoothedValue::SetCutoffFrequency(float hz) {
    timeConstant = 1.0f / (6.28318f * hz);
}

float SmoothedValue::ClampTarget(float t) const {
    if (!(t > lowerLimit)) {
        t = lowerLimit;
    }
    if (!(t < upperLimit)) {
        t = upperLimit;
    }
    return t;
}

// Each substep: value += alpha (interpolated target - value) with alpha = h / (h + tau). The target used by a
// substep is interpolated between the old and the new target by u = (A - L) / (A_total - L), A the time still to
// step, L the carry-over of the previous update: the first substep sees the new target, later ones older ones.
void SmoothedValue::Update(float dt, float newTarget) {
    const float clampedTarget = ClampTarget(newTarget);
    const float alpha = step / (step + timeConstant);
    float remaining = accumulator + dt;
    if (!(remaining > 0.0f)) {
        remaining = 0.0f;
    } else if (remaining > kMaxBacklog) {
        remaining = kMaxBacklog;
    }
    const float total = remaining;
    const float carried = previousAccumulator;
    while (step > 0.0f && remaining >= step) {
        const float u = (remaining - carried) / (total - carried);
        remaining -= step;
        const float stepTarget = (1.0f - u) * target + u * clampedTarget;
        value = alpha * stepTarget + (1.0f - alpha) * value;
    }
    accumulator = remaining;
    previousAccumulator = remaining;
    target = clampedTarget;
}
