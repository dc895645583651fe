// Gears the rotation of two bodies at a fixed ratio with a torque limit (one row). Thread of the owning system;
// owners write the ratio and the disabled flag between steps.
#pragma once

#include <cstdint>

#include "scs/constraint.h"

namespace qor_scs {

class SimpleGearConstraint : public Constraint {
public:
    SimpleGearConstraint();
    // C = 0, J = first (0, 0, 1), second (0, 0, -ratio): omega0 = ratio omega1 once locked.
    // Limits: 0 when disabled; else +-factor maximumForce, with s = omega0 + ratio omega1 and the factor the
    // near-rest factor when |s| < 0.5 rad/s, the running factor otherwise.
    void Calculate(ConstraintOutput* output, SystemState* state) override;

    double maximumForce = kDefaultMaximumForce; // N m
    double runningFactor = 0.5;
    double nearRestFactor = 0.5;
    double ratio = 1.0;
    uint8_t disabled = 0; // 1: the gear transmits nothing
    double ks = 10.0;
    double kd = 1.0;

private:
    static constexpr double kNearRestSpeed = 0.5; // rad/s
};

} // namespace qor_scs
