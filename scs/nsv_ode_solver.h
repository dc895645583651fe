// Semi-implicit Euler integrator: one pass per step, velocities first, then positions with the new velocities.
// Used on the thread that steps the owning system.
#pragma once

#include "scs/ode_solver.h"

namespace qor_scs {

class NsvOdeSolver : public OdeSolver {
public:
    bool Step(SystemState* state) override; // writes the step length into the state; always the last pass
    // For every body: previous velocity = velocity, velocity += acceleration h; previous position = position,
    // position += velocity h (the velocity just updated); the same for the angle.
    void Solve(SystemState* state) override;
};

} // namespace qor_scs
