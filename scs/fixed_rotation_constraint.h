// Holds one body at a target angle (one row). Thread of the owning system.
#pragma once

#include "scs/constraint.h"

namespace qor_scs {

class FixedRotationConstraint : public Constraint {
public:
    FixedRotationConstraint();
    // C = theta - target, J = (0, 0, 1), limits +-500000 N m.
    void Calculate(ConstraintOutput* output, SystemState* state) override;

    double targetAngle = 0.0; // rad
    double ks = 10.0;
    double kd = 1.0;
};

} // namespace qor_scs
