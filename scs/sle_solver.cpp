// Base of the constraint-impulse solvers: solves nothing (thread of the owning system).
#include "scs/sle_solver.h"

namespace qor_scs {

SleSolver::~SleSolver() = default;

bool SleSolver::Solve(const SparseMatrix&, const Matrix&, const Matrix&, Matrix*, const Matrix*) {
    return false;
}

bool SleSolver::SolveWithLimits(const SparseMatrix&, const Matrix&, const Matrix&, const Matrix&, Matrix*,
                                const Matrix*) {
    return false;
}

} // namespace qor_scs
