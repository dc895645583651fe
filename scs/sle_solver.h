// Interface of the solvers for the constraint impulses: (J W J^T) x = b with W diagonal, given as a column.
// An instance serves one system on the thread that steps it.
#pragma once

#include "scs/matrix.h"
#include "scs/sparse_matrix.h"

namespace qor_scs {

class SleSolver {
public:
    virtual ~SleSolver();
    // Unbounded solve. guess (may be null, may be x itself) is the starting point. Returns true on convergence.
    virtual bool Solve(const SparseMatrix& J, const Matrix& W, const Matrix& b, Matrix* x, const Matrix* guess);
    // Solve with every x[i] held within (limits[i][0], limits[i][1]) = (minimum, maximum).
    virtual bool SolveWithLimits(const SparseMatrix& J, const Matrix& W, const Matrix& b, const Matrix& limits,
                                 Matrix* x, const Matrix* guess);

    bool supportsLimits = false; // the system calls SolveWithLimits when set, Solve otherwise
};

} // namespace qor_scs
