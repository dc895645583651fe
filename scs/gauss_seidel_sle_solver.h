// Projected Gauss-Seidel solver for the constraint impulses, warm-started from the previous solution.
// Work storage only grows; an instance serves one system on the thread that steps it.
#pragma once

#include <cstdint>
#include <vector>

#include "scs/sle_solver.h"

namespace qor_scs {

class GaussSeidelSleSolver : public SleSolver {
public:
    GaussSeidelSleSolver();

    // Dense form of the same sweeps without limits; the system does not call it (this solver has limits).
    bool Solve(const SparseMatrix& J, const Matrix& W, const Matrix& b, Matrix* x, const Matrix* guess) override;
    // Each sweep visits the rows in order: f = (b[j] - L_j x - U_j x) / D[j], then clamped to the row's limits.
    // The division is a multiplication by 1 / D[j], taken once per solve: one rounding more, off the sweeps' chain.
    // A NaN bound counts as no bound on that side; a NaN estimate f (a row whose equation is not finite)
    // counts as 0 before the clamp, so x never becomes NaN. Ends when the largest relative change of a sweep,
    // |new - old| / max(|old|, 0.001), is below the tolerance; returns false after maxIterations sweeps, with
    // x holding the last sweep's values.
    bool SolveWithLimits(const SparseMatrix& J, const Matrix& W, const Matrix& b, const Matrix& limits, Matrix* x,
                         const Matrix* guess) override;

    int maxIterations = 256;
    int iterations = 0;      // sweeps used by the last solve
    double tolerance = 0.1;  // on the relative change
    int nanEstimates = 0;    // NaN row estimates replaced by 0 during the last solve
    int structureBuilds = 0; // times the coupling pattern was worked out (the bodies of J's blocks changed)

private:
    static constexpr double kChangeFloor = 0.001; // keeps rows near zero impulse from blocking convergence

    // Two rows low < high that act on a common body: an entry of the strictly lower part of J W J^T (and,
    // transposed, of the upper part). Its value sums over the block pairs that name the same body, in
    // ascending body order (four pairs when each row names one body twice).
    struct Coupling {
        int low;
        int high;
        int pairCount;
        int lowOffset[4];  // of the pair's block of row `low` in J's values and jwValues_
        int highOffset[4]; // ... and of row `high`
        int lowerEntry;    // its entry in offDiagonal_ in row `high` (of L)
        int upperEntry;    // ... and in row `low` (of U)
    };

    // A coupling's value as FillProducts computes it: the sum over its kPairs block pairs, written to its two
    // entries. Kept in lists by pair count, so that each list is a loop without an inner loop of varying length.
    template <int kPairs> struct CouplingProduct {
        int lowOffset[kPairs];
        int highOffset[kPairs];
        int lowerEntry;
        int upperEntry;
    };

    template <int kPairs> static CouplingProduct<kPairs> ProductOf(const Coupling& coupling);
    static void StartFrom(int rows, Matrix* x, const Matrix* guess);
    // True when the bodies named by J's blocks differ from the ones the coupling pattern was built for.
    bool StructureChanged(const SparseMatrix& J) const;
    void BuildStructure(const SparseMatrix& J);
    // jwValues_, 1 / D and the couplings from the current J and W.
    void FillValues(const SparseMatrix& J, const Matrix& W);
    // The couplings from J's values (six per row, as SparseMatrix::Values lays them out) and jwValues_.
    template <bool kSkipZeros> void FillProducts(const double* jValues);
    template <bool kSkipZeros, int kPairs>
    void FillCouplings(const std::vector<CouplingProduct<kPairs>>& products, const double* jValues);
    // estimate(j, x[j - 1] as just updated) gives row j's unclamped value.
    template <typename Estimate, typename Clamp> bool Sweep(int rows, Matrix* x, Estimate estimate, Clamp clamp);

    Matrix dense_; // J W J^T for Solve

    // Coupling pattern, kept while the bodies of J's blocks stay the same.
    std::vector<uint8_t> structureBytes_; // J's body bytes (SparseMatrix::Bodies) the pattern was built for
    int structureColumns_ = -1;           // ... and J's columns
    std::vector<int> blockBodies_;        // per row two bodies (-1: empty block or beyond J's columns)
    std::vector<Coupling> couplings_;     // by high row, then low row ascending: the rows of L in order
    std::vector<int> lowerStart_;         // L_j = couplings_[lowerStart_[j] .. lowerStart_[j + 1])
    // The couplings again, by pair count (1, 2 or 4: two rows share one body, both, or name one body twice each).
    std::vector<CouplingProduct<1>> onePairProducts_;
    std::vector<CouplingProduct<2>> twoPairProducts_;
    std::vector<CouplingProduct<4>> fourPairProducts_;
    // Row j of U + L, contiguous for the sweep: entries begin .. end of sweepRows_[j] are U_j (high rows
    // ascending), then L_j (low rows ascending).
    struct OffDiagonal {
        double value;
        int column;
    };
    // What a sweep reads for a row, in one place: its entries, 1 / D (the sweeps multiply by it), and the
    // solve's right-hand side and limits.
    struct SweepRow {
        int begin;
        int fromMemoryEnd; // end, or end - 1 when L_j's last entry is row j - 1 (taken from the sweep itself)
        int end;
        double inverseDiagonal;
        double rhs;
        double minimum;
        double maximum;
    };
    std::vector<SweepRow> sweepRows_;
    std::vector<OffDiagonal> offDiagonal_;
    std::vector<int> bodyRowStart_; // rows that touch each body: bodyRows_[bodyRowStart_[b] ..], ascending
    std::vector<int> sortCursor_;   // next free slot per bucket of a counting sort
    std::vector<int> bodyRows_;

    // Values of the current J times W, laid out as J's own (SparseMatrix::Values); 0 for a block naming no body.
    std::vector<double> jwValues_;
};

} // namespace qor_scs
