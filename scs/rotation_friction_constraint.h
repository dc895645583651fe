// Holds one body's rotation still up to a torque limit: Coulomb friction on its axis (one row). Thread of the
// owning system; owners write the torque limits between steps.
#pragma once

#include "scs/torque_limited_constraint.h"

namespace qor_scs {

class RotationFrictionConstraint : public TorqueLimitedConstraint {
public:
    RotationFrictionConstraint();
    // C = 0, J = (0, 0, 1), limits (minimum torque, maximum torque).
    void Calculate(ConstraintOutput* output, SystemState* state) override;
};

} // namespace qor_scs
