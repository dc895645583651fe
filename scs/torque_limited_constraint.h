// Base of the one-row rotational constraints whose torque is bounded by limits the owner sets (clutch, rotation
// friction). Thread of the owning system; owners write the torque limits between steps.
#pragma once

#include <limits>

#include "scs/constraint.h"

namespace qor_scs {

class TorqueLimitedConstraint : public Constraint {
public:
    double maximumTorque = std::numeric_limits<double>::max();    // N m
    double minimumTorque = std::numeric_limits<double>::lowest(); // N m
    double ks = 10.0;
    double kd = 1.0;

protected:
    explicit TorqueLimitedConstraint(int bodies) : Constraint(1, bodies) {}
};

} // namespace qor_scs
