// Projected Gauss-Seidel solver for the constraint impulses (thread of the owning system).
//
// A = J W J^T is split into its diagonal D, strictly upper part U and strictly lower part L = U^T. Rows of U
// are found through the bodies: rows j < i couple with row i only when they share a body, so a sweep costs
// one pass over the nonzeros.
#include "scs/gauss_seidel_sle_solver.h"

#include <algorithm>
#include <cmath>

namespace qor_scs {

namespace {

// Body of block t of row i, or -1 when the block is empty or names a body beyond J's columns.
int BlockBody(const SparseMatrix& J, int i, int t) {
    const int body = J.BlockBody(i, t);
    if (body == SparseMatrix::kEmptyBlock || 3 * body + 2 >= J.Columns()) {
        return -1;
    }
    return body;
}

// J has a row per entry of b and W a value per column of J.
bool ShapesMatch(const SparseMatrix& J, const Matrix& W, const Matrix& b) {
    return J.Rows() == b.Rows() && b.Columns() == 1 && W.Columns() == 1 && W.Rows() >= J.Columns();
}

} // namespace

GaussSeidelSleSolver::GaussSeidelSleSolver() {
    supportsLimits = true;
}

void GaussSeidelSleSolver::StartFrom(int rows, Matrix* x, const Matrix* guess) {
    if (x->Rows() != rows || x->Columns() != 1) {
        x->ResizeAndZero(1, rows);
    }
    if (guess != nullptr && guess != x && guess->Rows() == rows && guess->Columns() == 1) {
        x->Set(*guess);
    }
}

template <typename Estimate, typename Clamp>
bool GaussSeidelSleSolver::Sweep(int rows, Matrix* x, Estimate estimate, Clamp clamp) {
    nanEstimates = 0;
    for (int sweep = 1; sweep <= maxIterations; ++sweep) {
        double largestChange = 0.0;
        for (int j = 0; j < rows; ++j) {
            double f = estimate(j);
            if (std::isnan(f)) {
                f = 0.0;
                ++nanEstimates;
            }
            const double next = clamp(j, f);
            const double old = (*x)[j];
            const double change = std::abs(next - old) / std::max(std::abs(old), kChangeFloor);
            largestChange = std::max(largestChange, change);
            (*x)[j] = next;
        }
        if (largestChange < tolerance) {
            iterations = sweep;
            return true;
        }
    }
    iterations = std::max(maxIterations, 0);
    return false;
}

bool GaussSeidelSleSolver::Solve(const SparseMatrix& J, const Matrix& W, const Matrix& b, Matrix* x,
                                 const Matrix* guess) {
    const int rows = b.Rows();
    StartFrom(rows, x, guess);
    if (!ShapesMatch(J, W, b)) {
        iterations = 0;
        return false;
    }
    dense_.ResizeAndZero(rows, rows);
    for (int i = 0; i < rows; ++i) {
        for (int k = 0; k < rows; ++k) {
            double sum = 0.0;
            for (int ti = 0; ti < 2; ++ti) {
                const int body = BlockBody(J, i, ti);
                if (body < 0) {
                    continue;
                }
                for (int tk = 0; tk < 2; ++tk) {
                    if (BlockBody(J, k, tk) != body) {
                        continue;
                    }
                    for (int m = 0; m < 3; ++m) {
                        sum += J.Value(i, ti, m) * W[3 * body + m] * J.Value(k, tk, m);
                    }
                }
            }
            dense_.Set(i, k, sum);
        }
    }
    const auto estimate = [&](int j) {
        double below = 0.0, above = 0.0;
        for (int k = 0; k < j; ++k) {
            below += dense_.Get(j, k) * (*x)[k];
        }
        for (int k = j + 1; k < rows; ++k) {
            above += dense_.Get(j, k) * (*x)[k];
        }
        return (b[j] - below - above) / dense_.Get(j, j);
    };
    return Sweep(rows, x, estimate, [](int, double f) { return f; });
}

void GaussSeidelSleSolver::BuildRowLists(const SparseMatrix& J, const Matrix& W) {
    const int rows = J.Rows();
    jRows_.Resize(rows, J.Columns(), 6);
    jRows_.Clear();
    jwRows_.Resize(rows, J.Columns(), 6);
    jwRows_.Clear();
    for (int i = 0; i < rows; ++i) {
        for (int t = 0; t < 2; ++t) {
            const int body = BlockBody(J, i, t);
            if (body < 0) {
                continue;
            }
            for (int k = 0; k < 3; ++k) {
                const double value = J.Value(i, t, k);
                if (value != 0.0) { // NaN passes, so a non-finite row stays visible to the sweep
                    jRows_.AddEntry(i, 3 * body + k, value);
                    jwRows_.AddEntry(i, 3 * body + k, value);
                }
            }
        }
    }
    jwRows_.ScaleByW(W);
}

void GaussSeidelSleSolver::BuildProducts(const SparseMatrix& J) {
    const int rows = J.Rows();
    const int bodies = J.Columns() / 3;

    // Rows touching each body, ascending (counting sort over the block body bytes).
    bodyRowStart_.assign(bodies + 1, 0);
    for (int i = 0; i < rows; ++i) {
        const int b0 = BlockBody(J, i, 0), b1 = BlockBody(J, i, 1);
        if (b0 >= 0) {
            ++bodyRowStart_[b0 + 1];
        }
        if (b1 >= 0 && b1 != b0) {
            ++bodyRowStart_[b1 + 1];
        }
    }
    for (int b = 0; b < bodies; ++b) {
        bodyRowStart_[b + 1] += bodyRowStart_[b];
    }
    bodyRowFill_.assign(bodyRowStart_.begin(), bodyRowStart_.end() - 1);
    bodyRows_.resize(bodyRowStart_[bodies]);
    for (int i = 0; i < rows; ++i) {
        const int b0 = BlockBody(J, i, 0), b1 = BlockBody(J, i, 1);
        if (b0 >= 0) {
            bodyRows_[bodyRowFill_[b0]++] = i;
        }
        if (b1 >= 0 && b1 != b0) {
            bodyRows_[bodyRowFill_[b1]++] = i;
        }
    }

    diagonal_.Resize(1, rows);
    upper_.Resize(rows, rows, 4);
    upper_.Clear();
    for (int i = 0; i < rows; ++i) {
        diagonal_[i] = jwRows_.RowDot(i, jRows_, i);
        // Merge the two bodies' ascending row lists; every distinct j < i there is coupled with row i.
        const int b0 = BlockBody(J, i, 0), b1 = BlockBody(J, i, 1);
        int p0 = b0 >= 0 ? bodyRowStart_[b0] : 0, end0 = b0 >= 0 ? bodyRowStart_[b0 + 1] : 0;
        int p1 = b1 >= 0 && b1 != b0 ? bodyRowStart_[b1] : 0, end1 = b1 >= 0 && b1 != b0 ? bodyRowStart_[b1 + 1] : 0;
        while (true) {
            const int r0 = p0 < end0 ? bodyRows_[p0] : rows;
            const int r1 = p1 < end1 ? bodyRows_[p1] : rows;
            const int j = std::min(r0, r1);
            if (j >= i) {
                break;
            }
            p0 += (r0 == j);
            p1 += (r1 == j);
            const double value = jwRows_.RowDot(j, jRows_, i);
            if (value != 0.0) {
                upper_.AddEntry(j, i, value);
            }
        }
    }
    upper_.TransposeInto(&lower_);
}

bool GaussSeidelSleSolver::SolveWithLimits(const SparseMatrix& J, const Matrix& W, const Matrix& b,
                                           const Matrix& limits, Matrix* x, const Matrix* guess) {
    const int rows = b.Rows();
    StartFrom(rows, x, guess);
    if (!ShapesMatch(J, W, b) || limits.Rows() != rows || limits.Columns() != 2) {
        iterations = 0;
        return false;
    }
    BuildRowLists(J, W);
    BuildProducts(J);
    const auto estimate = [&](int j) {
        return (b[j] - lower_.RowTimesColumn(j, *x) - upper_.RowTimesColumn(j, *x)) / diagonal_[j];
    };
    const auto clamp = [&](int j, double f) {
        const double minimum = limits.Get(j, 0), maximum = limits.Get(j, 1);
        if (maximum <= f) { // false for a NaN maximum: no upper bound
            return maximum;
        }
        return f < minimum ? minimum : f; // false for a NaN minimum: no lower bound
    };
    return Sweep(rows, x, estimate, clamp);
}

} // namespace qor_scs
