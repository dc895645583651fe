// Fixed-rotation constraint (thread of the owning system).
#include "scs/fixed_rotation_constraint.h"

namespace qor_scs {

FixedRotationConstraint::FixedRotationConstraint() : Constraint(1, 1) {}

void FixedRotationConstraint::Calculate(ConstraintOutput* output, SystemState* state) {
    BeginRow(output, 0, state->angle[bodies[0]->index] - targetAngle, -kDefaultMaximumForce, kDefaultMaximumForce, ks,
             kd);
    output->J[0][0][2] = 1.0;
}

} // namespace qor_scs
