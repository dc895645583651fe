// Uniform gravity on every body of the system, whether constrained or not. Thread of the owning system.
#pragma once

#include "scs/force_generator.h"

namespace qor_scs {

class GravityForceGenerator : public ForceGenerator {
public:
    void Apply(SystemState* state) override; // force y -= mass g for every body

    double g = 9.81; // m/s^2, downwards
};

} // namespace qor_scs
