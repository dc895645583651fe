// Base of the tasks that finish once a condition has held without a break for a given time (heat at 100 %, the
// engine turning, the sixth gear, the town powered). Simulation thread only.
#pragma once

#include <cstdint>

#include "campaign/task.h"

namespace campaign {

class HeldConditionTask : public Task {
public:
    // holdTime in game seconds; 0 finishes in the step in which the condition first holds.
    HeldConditionTask(int32_t type, const char* text, double holdTime) : Task(type, text), holdTime(holdTime) {}

    // Starts the hold when the condition comes to hold, restarts it from the beginning after a break, and counts
    // it down by gameDt (never below 0).
    void Update(double gameDt) override;
    bool IsComplete() const override { return started && timer == 0.0; }
    // timer (0 and up), then started.
    void Serialize(Serializer* archive) override;

    // Evaluated once per step by Update.
    virtual bool ConditionHolds() const = 0;

    double holdTime = 0.0; // game s
    double timer = 0.0;    // game s of the hold still to go
    bool started = false;  // the condition holds and the hold is running
};

} // namespace campaign
