// Semi-implicit Euler integrator over the solver's working state (thread of the owning system).
#include "scs/nsv_ode_solver.h"

#include "scs/system_state.h"

namespace qor_scs {

// Advances the active bodies in a single pass. Step publishes the step length before the caller
// evaluates forces and constraints, and its true result ends the caller's loop after one Solve,
// which needs that pass's accelerations.
bool NsvOdeSolver::Step(SystemState* state) {
    state->dt = dt;
    return true;
}

void NsvOdeSolver::Solve(SystemState* state) {
    const double h = dt;
    state->dt = h;
    for (int i = 0; i < state->activeBodyCount; ++i) {
        state->previousVelocityX[i] = state->velocityX[i];
        state->previousVelocityY[i] = state->velocityY[i];
        state->previousAngularVelocity[i] = state->angularVelocity[i];

        state->velocityX[i] += state->accelerationX[i] * h;
        state->velocityY[i] += state->accelerationY[i] * h;
        state->angularVelocity[i] += state->angularAcceleration[i] * h;

        state->previousPositionX[i] = state->positionX[i];
        state->previousPositionY[i] = state->positionY[i];
        state->previousAngle[i] = state->angle[i];

        // Uses the velocity updated above: from rest with acceleration -10 and h = 0.1, velocity
        // becomes -1 and position moves by -0.1 in this same step.
        state->positionX[i] += state->velocityX[i] * h;
        state->positionY[i] += state->velocityY[i] * h;
        state->angle[i] += state->angularVelocity[i] * h;
    }
}

} // namespace qor_scs
