// Couples the rotation of two bodies through a torque-limited clutch (one row). Thread of the owning system;
// owners write the torque limits between steps.
#pragma once

#include "scs/torque_limited_constraint.h"

namespace qor_scs {

class ClutchConstraint : public TorqueLimitedConstraint {
public:
    ClutchConstraint();
    // C = second angle - first angle, both from the body records (their values at the start of the current
    // Process call), so a slipping clutch pulls back the whole angle lost once it grips again;
    // J = first (0, 0, -1), second (0, 0, 1); limits (minimum torque, maximum torque).
    void Calculate(ConstraintOutput* output, SystemState* state) override;
};

} // namespace qor_scs
