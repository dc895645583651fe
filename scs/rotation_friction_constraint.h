// Holds one body's rotation still up to a torque limit: Coulomb friction on its axis (one row). Thread of the
// owning system; owners write the torque limits between steps.
#pragma once

#include <limits>

#include "scs/constraint.h"

namespace qor_scs {

class RotationFrictionConstraint : public Constraint {
public:
    RotationFrictionConstraint();
    // C = 0, J = (0, 0, 1), limits (minimum torque, maximum torque).
    void Calculate(ConstraintOutput* output, SystemState* state) override;

    double maximumTorque = std::numeric_limits<double>::max();    // N m
    double minimumTorque = std::numeric_limits<double>::lowest(); // N m
    double ks = 10.0;
    double kd = 1.0;
};

} // namespace qor_scs
