// The per-object pulse: fully lit for a hold time after being switched on, then blinking in step with a master
// Blinker; switched off, it waits for the master's off phase before fading, so all pulsing objects blink
// together. Main thread only.
#pragma once

#include "graphics/blinker.h"
#include "graphics/smoothed_value.h"

struct PulseFollower {
    // hold time = t (s); the output restarts at 0 with time constant 0.1 s and limits 0..1.
    void SetHoldTime(float t);
    void SetActive(bool on, bool immediate);
    // Stores the master (not owned; it must outlive this follower's updates) and derives the output's
    // smoothing from its frequency.
    void Follow(const Blinker* newMaster);
    // Steps the output, then follows the master's phase. Without a master only the hold and output advance.
    void Update(float dt);

    float holdTime = 1.0f; // s
    float sharpness = 0.96f;
    float lowLevel = 0.0f;
    bool active = false;
    bool synced = false;
    double countdown = 0.0; // s of hold left
    bool holding = false;
    SmoothedValue output;
    const Blinker* master = nullptr;
};
