// Pulse that holds, then follows a master blinker's phase.
#include "graphics/pulse_follower.h"

// Drives one smoothed output through a hold and then a shared blink. SetActive starts the hold,
// and Update counts it down before copying the master's phase into the output's target.
// SetHoldTime reinitialises the output, so it belongs before Follow, which sets the smoothing.
void PulseFollower::SetHoldTime(float t) {
    holdTime = t;
    output.Init(0.0f, 0.1f, 0.0f, 1.0f);
}

void PulseFollower::SetActive(bool on, bool immediate) {
    if (on == active) {
        return;
    }
    if (on) {
        if (!holding) {
            countdown = holdTime;
            holding = true;
        }
        output.target = output.ClampTarget(1.0f);
        if (immediate) {
            output.value = output.target;
        }
        synced = false;
        active = true;
        return;
    }
    // After a finished hold the output stays up until the master's next off phase (see Update).
    if (!(holding && countdown == 0.0)) {
        // Reached when switched off during the hold: the output fades at once, without waiting for
        // the master.
        output.target = output.ClampTarget(0.0f);
        if (immediate) {
            output.value = output.target;
        }
    }
    holding = false;
    active = false;
}

void PulseFollower::Follow(const Blinker* newMaster) {
    master = newMaster;
    if (master != nullptr) {
        // Computed only here, so a later change of sharpness or of the master's frequency needs
        // another Follow.
        output.SetCutoffFrequency(PulseCutoff(sharpness, master->frequency));
    }
}

void PulseFollower::Update(float dt) {
    countdown -= static_cast<double>(dt);
    if (countdown < 0.0) {
        // Clamped to exactly zero because the end of the hold is tested by equality.
        countdown = 0.0;
    }
    output.Update(dt, output.target);
    if (master == nullptr) {
        return;
    }
    const bool masterOn = master->output.target == 1.0f;
    if (active) {
        if (!holding || countdown != 0.0) {
            return;
        }
        // If the hold ends in the master's off phase, the output stays lit until the next on phase
        // and only then starts blinking.
        if (!synced) {
            if (!masterOn) {
                return;
            }
            synced = true;
        }
        output.target = output.ClampTarget(masterOn ? 1.0f : lowLevel);
    } else if (!masterOn) {
        output.target = output.ClampTarget(0.0f);
    }
}
