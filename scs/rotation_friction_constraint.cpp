// Rotation friction constraint (thread of the owning system).
#include "scs/rotation_friction_constraint.h"

namespace qor_scs {

RotationFrictionConstraint::RotationFrictionConstraint() : TorqueLimitedConstraint(1) {}

void RotationFrictionConstraint::Calculate(ConstraintOutput* output, SystemState*) {
    BeginRow(output, 0, 0.0, minimumTorque, maximumTorque, ks, kd);
    output->J[0][0][2] = 1.0;
}

} // namespace qor_scs
