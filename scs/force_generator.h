// Base of all force generators: each step, before the constraints are solved, Apply adds forces and torques to
// the working state. Called on the thread that steps the system the generator is registered with.
#pragma once

#include <cstdint>

#include "scs/system_state.h"

namespace qor_scs {

class ForceGenerator {
public:
    virtual ~ForceGenerator();
    virtual void Apply(SystemState* state) = 0;

    int32_t index = -1; // position in the system's force-generator list; -1 when in no system
};

} // namespace qor_scs
