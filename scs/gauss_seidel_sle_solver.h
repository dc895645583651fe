// Projected Gauss-Seidel solver for the constraint impulses, warm-started from the previous solution.
// Work storage only grows; an instance serves one system on the thread that steps it.
#pragma once

#include <vector>

#include "scs/sle_solver.h"
#include "scs/sparse_row_matrix.h"

namespace qor_scs {

class GaussSeidelSleSolver : public SleSolver {
public:
    GaussSeidelSleSolver();

    // Dense form of the same sweeps without limits; the system does not call it (this solver has limits).
    bool Solve(const SparseMatrix& J, const Matrix& W, const Matrix& b, Matrix* x, const Matrix* guess) override;
    // Each sweep visits the rows in order: f = (b[j] - L_j x - U_j x) / D[j], then clamped to the row's limits.
    // A NaN bound counts as no bound on that side; a NaN estimate f (a row whose equation is not finite)
    // counts as 0 before the clamp, so x never becomes NaN. Ends when the largest relative change of a sweep,
    // |new - old| / max(|old|, 0.001), is below the tolerance; returns false after maxIterations sweeps, with
    // x holding the last sweep's values.
    bool SolveWithLimits(const SparseMatrix& J, const Matrix& W, const Matrix& b, const Matrix& limits, Matrix* x,
                         const Matrix* guess) override;

    int maxIterations = 256;
    int iterations = 0;     // sweeps used by the last solve
    double tolerance = 0.1; // on the relative change
    int nanEstimates = 0;   // NaN row estimates replaced by 0 during the last solve

private:
    static constexpr double kChangeFloor = 0.001; // keeps rows near zero impulse from blocking convergence

    static void StartFrom(int rows, Matrix* x, const Matrix* guess);
    void BuildRowLists(const SparseMatrix& J, const Matrix& W);
    void BuildProducts(const SparseMatrix& J);
    template <typename Estimate, typename Clamp> bool Sweep(int rows, Matrix* x, Estimate estimate, Clamp clamp);

    Matrix dense_;                  // J W J^T for Solve
    SparseRowMatrix jRows_;         // J
    SparseRowMatrix jwRows_;        // J W
    SparseRowMatrix upper_;         // strictly upper part of J W J^T
    SparseRowMatrix lower_;         // strictly lower part (transpose of upper_)
    Matrix diagonal_;               // D
    std::vector<int> bodyRowStart_; // rows of J that touch each body: bodyRows_[bodyRowStart_[b] ..]
    std::vector<int> bodyRowFill_;
    std::vector<int> bodyRows_;
};

} // namespace qor_scs
