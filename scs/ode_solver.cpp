// Base integrator: a single pass that moves nothing (thread of the owning system).
#include "scs/ode_solver.h"

namespace qor_scs {

OdeSolver::~OdeSolver() = default;

void OdeSolver::Start(SystemState*, double stepLength) {
    dt = stepLength;
}

bool OdeSolver::Step(SystemState*) {
    return true;
}

void OdeSolver::Solve(SystemState*) {}

void OdeSolver::End(SystemState*) {}

} // namespace qor_scs
