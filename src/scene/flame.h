// The burner's flame: sixteen flickering tongues that rise, spin about their vertical axis, shrink and fade, and
// start again at the burner when they pass the top; size and brightness follow one intensity. Main thread only.
#pragma once

#include "app/random_generator.h"
#include "graphics/game_object.h"

class StaticObject;

class Flame : public GameObject {
public:
    static constexpr int kTongues = 16;
    static constexpr float kMaxRate = 0.5f; // intensity per second

    void OnInitialize() override;
    void Process(float dt) override;
    // Moves every tongue by dt (s); with restart every tongue starts again at a random height.
    void Animate(float dt, bool restart);
    float Top() const; // m, where tongues vanish and start again

    float targetIntensity = 0.0f; // 0..1, written by the owner
    float intensity = 0.0f;       // follows the target at kMaxRate
    float riseSpeed[kTongues] = {};
    float spinAngle[kTongues] = {};
    float spinRate[kTongues] = {};
    StaticObject* tongues[kTongues] = {};
    RandomGenerator random;

private:
    double Uniform(double low, double high) { return low + (high - low) * random.Uniform(); }
    void Restart(int i, bool anywhere, float top);
};
