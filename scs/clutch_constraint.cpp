// Clutch constraint (thread of the owning system).
#include "scs/clutch_constraint.h"

namespace qor_scs {

ClutchConstraint::ClutchConstraint() : TorqueLimitedConstraint(2) {}

void ClutchConstraint::Calculate(ConstraintOutput* output, SystemState*) {
    BeginRow(output, 0, bodies[1]->angle - bodies[0]->angle, minimumTorque, maximumTorque, ks, kd);
    output->J[0][0][2] = -1.0;
    output->J[0][1][2] = 1.0;
}

} // namespace qor_scs
