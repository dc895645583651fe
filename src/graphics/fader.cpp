// Linear 0..1 ramp.
#include "graphics/fader.h"

// Moves a value at constant speed; a target flipped midway reverses it without a jump.
void Fader::Reset(bool on, float newDuration) {
    target = on;
    duration = newDuration;
    value = on ? 1.0f : 0.0f;
}

bool Fader::Update(float dt) {
    if (duration == 0.0f) {
        value = target ? 1.0f : 0.0f;
        return target;
    }
    const float delta = dt / duration;
    if (target && value < 1.0f) {
        value += delta;
    } else if (!target && value > 0.0f) {
        value -= delta;
    }
    // A step can pass either end: 0.9 plus 0.3 gives 1.2, cut to 1.
    if (value < 0.0f) {
        value = 0.0f;
    } else if (value > 1.0f) {
        value = 1.0f;
    }
    return target;
}
