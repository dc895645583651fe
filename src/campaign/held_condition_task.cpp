// Held-condition countdown shared by the tasks that need a condition kept for a while. Simulation thread only.
#include "campaign/held_condition_task.h"

#include <cfloat>

#include "campaign/task_fields.h"

namespace campaign {

void HeldConditionTask::Update(double gameDt) {
    if (!ConditionHolds()) {
        started = false;
    } else if (!started) {
        started = true;
        timer = holdTime;
    }
    timer -= gameDt;
    if (timer < 0.0) {
        timer = 0.0;
    }
}

void HeldConditionTask::Serialize(Serializer* archive) {
    TaskDouble(archive, timer, 0.0, DBL_MAX);
    TaskBool(archive, started);
}

} // namespace campaign
