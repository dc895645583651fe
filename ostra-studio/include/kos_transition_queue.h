// The button and key transitions that arrived while an earlier one was still unconsumed, oldest first, so that a
// press and its release inside one frame both reach the game in order. Main thread only.
#pragma once

#include <cstdint>

struct koTransitionQueue {
    static constexpr int kCapacity = 7;

    // Appends a transition unless it repeats the latest one. A full queue drops its newest entry instead, so the
    // queue's last state stays the device's real one.
    void Push(int32_t state, int32_t current) {
        if (state == Latest(current)) {
            return;
        }
        if (count == kCapacity) {
            --count;
            return;
        }
        states[count++] = static_cast<int8_t>(state);
    }
    // The newest queued transition, or current when none waits.
    int32_t Latest(int32_t current) const { return count > 0 ? states[count - 1] : current; }
    // Moves the oldest queued transition into *state; false (and *state untouched) when none waits.
    bool Pop(int32_t* state) {
        if (count == 0) {
            return false;
        }
        *state = states[0];
        for (int i = 1; i < count; ++i) {
            states[i - 1] = states[i];
        }
        --count;
        return true;
    }
    void Clear() { count = 0; }
    int Count() const { return count; }

private:
    int8_t states[kCapacity] = {};
    int8_t count = 0;
};
