// Simple gear constraint (thread of the owning system).
#include "scs/simple_gear_constraint.h"

#include <cmath>

namespace qor_scs {

SimpleGearConstraint::SimpleGearConstraint() : Constraint(1, 2) {}

void SimpleGearConstraint::Calculate(ConstraintOutput* output, SystemState* state) {
    // A disabled gear keeps its row with both limits 0, so the row count stays the same when the
    // flag changes.
    double limit = 0.0;
    if (disabled == 0) {
        const double s = state->angularVelocity[bodies[0]->index] + ratio * state->angularVelocity[bodies[1]->index];
        // The comparison is strict: a speed of exactly 0.5 takes the running factor.
        const double factor = std::abs(s) < kNearRestSpeed ? nearRestFactor : runningFactor;
        limit = factor * maximumForce;
    }
    BeginRow(output, 0, 0.0, -limit, limit, ks, kd);
    output->J[0][0][2] = 1.0;
    output->J[0][1][2] = -ratio;
}

} // namespace qor_scs
