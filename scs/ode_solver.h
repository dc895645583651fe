// Interface of the integrators that advance the solver's working state by one step of length dt.
// Used on the thread that steps the owning system.
#pragma once

namespace qor_scs {

class SystemState;

class OdeSolver {
public:
    virtual ~OdeSolver();
    virtual void Start(SystemState* state, double stepLength); // s; stores the step length
    virtual bool Step(SystemState* state);                     // true when the current pass is the last
    virtual void Solve(SystemState* state);                    // integrates one pass
    virtual void End(SystemState* state);

    double dt = 0.0; // s, length of the current step
};

} // namespace qor_scs
