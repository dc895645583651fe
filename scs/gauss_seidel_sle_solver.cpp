// Projected Gauss-Seidel solver for the constraint impulses (thread of the owning system).
//
// A = J W J^T is split into its diagonal D, strictly upper part U and strictly lower part L = U^T. Rows of U
// are found through the bodies: rows j < i couple with row i only when they share a body, so a sweep costs
// one pass over the nonzeros. That coupling pattern depends only on the bodies J's blocks name, which stay the
// same from step to step while the mechanism does; it is worked out again only when they change, and each
// solve refills the values from the current J and W.
#include "scs/gauss_seidel_sle_solver.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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

// The sweep has converged when every row's relative change |next - old| / max(|old|, floor) is below the
// tolerance (a NaN change counts as none). The division is taken only where the answer is in doubt: a change
// below half the tolerance times the scale is below the tolerance whatever the rounding, and once one row has
// failed the sweep goes on without checking. So the decision is exactly the one the divided changes give.
template <typename Estimate, typename Clamp>
bool GaussSeidelSleSolver::Sweep(int rows, Matrix* x, Estimate estimate, Clamp clamp) {
    nanEstimates = 0;
    double* const xs = rows > 0 ? &(*x)[0] : nullptr; // x is one column: its entries are contiguous
    const double halfTolerance = 0.5 * tolerance;
    for (int sweep = 1; sweep <= maxIterations; ++sweep) {
        bool converged = true;
        double previous = 0.0; // x[j - 1] as just updated, handed over in a register
        for (int j = 0; j < rows; ++j) {
            double f = estimate(j, previous);
            if (std::isnan(f)) {
                f = 0.0;
                ++nanEstimates;
            }
            const double next = clamp(j, f);
            const double old = xs[j];
            xs[j] = next;
            previous = next;
            if (converged) {
                const double change = std::abs(next - old), scale = std::max(std::abs(old), kChangeFloor);
                if (!(change < halfTolerance * scale) && change / scale >= tolerance) {
                    converged = false;
                }
            }
        }
        if (converged) {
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
    const auto estimate = [&](int j, double) {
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

// The pattern follows from J's columns and body bytes alone, so unchanged bytes mean an unchanged pattern.
bool GaussSeidelSleSolver::StructureChanged(const SparseMatrix& J) const {
    const size_t bytes = 2 * static_cast<size_t>(J.Rows());
    return J.Columns() != structureColumns_ || structureBytes_.size() != bytes ||
           (bytes > 0 && std::memcmp(structureBytes_.data(), J.Bodies(), bytes) != 0);
}

template <int kPairs>
GaussSeidelSleSolver::CouplingProduct<kPairs> GaussSeidelSleSolver::ProductOf(const Coupling& coupling) {
    CouplingProduct<kPairs> product{};
    for (int p = 0; p < kPairs; ++p) {
        product.lowOffset[p] = coupling.lowOffset[p];
        product.highOffset[p] = coupling.highOffset[p];
    }
    product.lowerEntry = coupling.lowerEntry;
    product.upperEntry = coupling.upperEntry;
    return product;
}

void GaussSeidelSleSolver::BuildStructure(const SparseMatrix& J) {
    ++structureBuilds;
    const int rows = J.Rows();
    const int bodies = J.Columns() / 3;
    structureColumns_ = J.Columns();
    structureBytes_.assign(J.Bodies(), J.Bodies() + 2 * static_cast<size_t>(rows));
    blockBodies_.resize(2 * rows);
    for (int i = 0; i < rows; ++i) {
        blockBodies_[2 * i] = BlockBody(J, i, 0);
        blockBodies_[2 * i + 1] = BlockBody(J, i, 1);
    }

    // Rows touching each body, ascending (counting sort over the block bodies).
    bodyRowStart_.assign(bodies + 1, 0);
    for (int i = 0; i < rows; ++i) {
        const int b0 = blockBodies_[2 * i], b1 = blockBodies_[2 * i + 1];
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
    sortCursor_.assign(bodyRowStart_.begin(), bodyRowStart_.end() - 1);
    bodyRows_.resize(bodyRowStart_[bodies]);
    for (int i = 0; i < rows; ++i) {
        const int b0 = blockBodies_[2 * i], b1 = blockBodies_[2 * i + 1];
        if (b0 >= 0) {
            bodyRows_[sortCursor_[b0]++] = i;
        }
        if (b1 >= 0 && b1 != b0) {
            bodyRows_[sortCursor_[b1]++] = i;
        }
    }

    // The rows of L in order: for each row i, the rows j < i found by merging its bodies' row lists.
    couplings_.clear();
    lowerStart_.assign(rows + 1, 0);
    for (int i = 0; i < rows; ++i) {
        lowerStart_[i] = static_cast<int>(couplings_.size());
        const int b0 = blockBodies_[2 * i], b1 = blockBodies_[2 * i + 1];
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
            Coupling coupling{j, i, 0, {}, {}, 0, 0};
            int pairBodies[4] = {};
            for (int tj = 0; tj < 2; ++tj) {
                for (int ti = 0; ti < 2; ++ti) {
                    const int body = blockBodies_[2 * j + tj];
                    if (body < 0 || body != blockBodies_[2 * i + ti]) {
                        continue;
                    }
                    // Insert keeping the pairs in ascending body order.
                    int k = coupling.pairCount++;
                    for (; k > 0 && pairBodies[k - 1] > body; --k) {
                        pairBodies[k] = pairBodies[k - 1];
                        coupling.lowOffset[k] = coupling.lowOffset[k - 1];
                        coupling.highOffset[k] = coupling.highOffset[k - 1];
                    }
                    pairBodies[k] = body;
                    coupling.lowOffset[k] = 6 * j + 3 * tj;
                    coupling.highOffset[k] = 6 * i + 3 * ti;
                }
            }
            couplings_.push_back(coupling);
        }
    }
    lowerStart_[rows] = static_cast<int>(couplings_.size());

    // Row j of U + L, in the order the sweep reads it: U_j (the couplings whose low row is j, found by a counting
    // sort on the low row; high rows stay ascending within a row), then L_j = couplings_[lowerStart_[j] ..].
    std::vector<int>& upperCount = sortCursor_;
    upperCount.assign(rows + 1, 0);
    for (const Coupling& coupling : couplings_) {
        ++upperCount[coupling.low];
    }
    sweepRows_.resize(rows);
    for (int j = 0, start = 0; j < rows; ++j) {
        SweepRow& row = sweepRows_[j];
        const int lowerCount = lowerStart_[j + 1] - lowerStart_[j];
        row.begin = start;
        row.end = start + upperCount[j] + lowerCount;
        // L_j's last coupling has the highest low row: row j - 1 when it is there.
        const bool lastIsPrevious = lowerCount > 0 && couplings_[lowerStart_[j + 1] - 1].low == j - 1;
        row.fromMemoryEnd = row.end - (lastIsPrevious ? 1 : 0);
        start = row.end;
    }
    offDiagonal_.resize(2 * couplings_.size());
    std::vector<int>& upperCursor = upperCount;
    for (int j = 0; j < rows; ++j) {
        upperCursor[j] = sweepRows_[j].begin;
    }
    for (int j = 0; j < rows; ++j) {
        for (int c = lowerStart_[j]; c < lowerStart_[j + 1]; ++c) {
            const int entry = sweepRows_[j].end - (lowerStart_[j + 1] - c);
            offDiagonal_[entry].column = couplings_[c].low;
            couplings_[c].lowerEntry = entry;
            const int upperEntry = upperCursor[couplings_[c].low]++;
            offDiagonal_[upperEntry].column = j;
            couplings_[c].upperEntry = upperEntry;
        }
    }
    onePairProducts_.clear();
    twoPairProducts_.clear();
    fourPairProducts_.clear();
    for (const Coupling& coupling : couplings_) {
        switch (coupling.pairCount) {
        case 1:
            onePairProducts_.push_back(ProductOf<1>(coupling));
            break;
        case 2:
            twoPairProducts_.push_back(ProductOf<2>(coupling));
            break;
        default: // 4: each row names the shared body twice (a row's two blocks give 1, 2 or 4 pairs)
            fourPairProducts_.push_back(ProductOf<4>(coupling));
            break;
        }
    }
    jwValues_.resize(6 * rows);
}

namespace {

// sum + (jw . b) over three values, term by term. With kSkipZeros a term counts only where both a (the
// coefficients jw was made from) and b are nonzero, so that a zero coefficient never meets a non-finite one (NaN
// stays visible: it is not zero); a left-out term adds -0, which changes no sum. Where every value is finite the
// skipped terms would have been +-0, and a sum started at +0 never becomes -0, so both forms give the same bits.
template <bool kSkipZeros> double AddDot3(const double* jw, const double* a, const double* b, double sum) {
    for (int k = 0; k < 3; ++k) {
        if constexpr (kSkipZeros) {
            sum += (a[k] != 0.0 && b[k] != 0.0) ? jw[k] * b[k] : -0.0;
        } else {
            sum += jw[k] * b[k];
        }
    }
    return sum;
}

// D of a row from its values j (six), its products jw (six) and its two block bodies (-1: none). A block that
// names no body (or one beyond J's columns) adds nothing, whatever values J holds for it. A row whose two blocks
// name the same body also couples its blocks with each other: D adds both cross products.
template <bool kSkipZeros> double RowDiagonal(const int* bodies, const double* j, const double* jw) {
    double d = 0.0;
    for (int t = 0; t < 2; ++t) {
        if (bodies[t] >= 0) {
            d = AddDot3<kSkipZeros>(jw + 3 * t, j + 3 * t, j + 3 * t, d);
        }
    }
    if (bodies[0] >= 0 && bodies[0] == bodies[1]) {
        d = AddDot3<kSkipZeros>(jw, j, j + 3, d);
        d = AddDot3<kSkipZeros>(jw + 3, j + 3, j, d);
    }
    return d;
}

} // namespace

void GaussSeidelSleSolver::FillValues(const SparseMatrix& J, const Matrix& W) {
    const int rows = J.Rows();
    const double* const jValues = J.Values();
    // x * 0 is NaN for an infinite or NaN x, else +-0: a probe is NaN once any value it sums is not finite. A
    // value j w is not finite whenever j or w is not (infinity times 0 is NaN), so the products alone are probed,
    // each of a block's six places in a sum of its own: six short chains instead of one through the whole loop.
    // D is taken in the same pass, in the form for finite values; with a value that is not finite it is taken
    // again below.
    double probe[6] = {};
    for (int i = 0; i < rows; ++i) {
        for (int t = 0; t < 2; ++t) {
            const double* j = &jValues[6 * i + 3 * t];
            double* jw = &jwValues_[6 * i + 3 * t];
            const int body = blockBodies_[2 * i + t];
            if (body < 0) {
                jw[0] = jw[1] = jw[2] = 0.0;
                continue;
            }
            for (int k = 0; k < 3; ++k) {
                jw[k] = j[k] * W[3 * body + k];
                probe[3 * t + k] += jw[k] * 0.0;
            }
        }
        sweepRows_[i].inverseDiagonal =
            1.0 / RowDiagonal<false>(&blockBodies_[2 * i], &jValues[6 * i], &jwValues_[6 * i]);
    }
    if (probe[0] + probe[1] + probe[2] + probe[3] + probe[4] + probe[5] == 0.0) {
        FillProducts<false>(jValues);
    } else {
        for (int i = 0; i < rows; ++i) {
            sweepRows_[i].inverseDiagonal =
                1.0 / RowDiagonal<true>(&blockBodies_[2 * i], &jValues[6 * i], &jwValues_[6 * i]);
        }
        FillProducts<true>(jValues);
    }
}

// The couplings of U and L.
template <bool kSkipZeros> void GaussSeidelSleSolver::FillProducts(const double* jValues) {
    FillCouplings<kSkipZeros>(onePairProducts_, jValues);
    FillCouplings<kSkipZeros>(twoPairProducts_, jValues);
    FillCouplings<kSkipZeros>(fourPairProducts_, jValues);
}

// Each coupling's sum over its pairs in ascending body order, from 0.
template <bool kSkipZeros, int kPairs>
void GaussSeidelSleSolver::FillCouplings(const std::vector<CouplingProduct<kPairs>>& products, const double* jValues) {
    const double* const jw = jwValues_.data();
    OffDiagonal* const entries = offDiagonal_.data();
    for (const CouplingProduct<kPairs>& product : products) {
        double sum = 0.0;
        for (int p = 0; p < kPairs; ++p) {
            sum = AddDot3<kSkipZeros>(&jw[product.lowOffset[p]], &jValues[product.lowOffset[p]],
                                      &jValues[product.highOffset[p]], sum);
        }
        entries[product.lowerEntry].value = sum;
        entries[product.upperEntry].value = sum;
    }
}

bool GaussSeidelSleSolver::SolveWithLimits(const SparseMatrix& J, const Matrix& W, const Matrix& b,
                                           const Matrix& limits, Matrix* x, const Matrix* guess) {
    const int rows = b.Rows();
    StartFrom(rows, x, guess);
    if (!ShapesMatch(J, W, b) || limits.Rows() != rows || limits.Columns() != 2) {
        iterations = 0;
        return false;
    }
    if (StructureChanged(J)) {
        BuildStructure(J);
    }
    FillValues(J, W);
    for (int j = 0; j < rows; ++j) {
        SweepRow& row = sweepRows_[j];
        row.rhs = b[j];
        row.minimum = limits.Get(j, 0);
        row.maximum = limits.Get(j, 1);
    }
    const double* const xs = rows > 0 ? &(*x)[0] : nullptr; // x is one column: its entries are contiguous
    const OffDiagonal* const entries = offDiagonal_.data();
    const SweepRow* const sweepRows = sweepRows_.data();
    // f = (b_j - U_j x_old - L_j x_new) / D_j, subtracting term by term from b_j in one pass over the row's
    // entries. The terms of U read the last sweep's values and go first, so only L's terms (the rows just
    // updated, the last of them usually row j - 1) wait for the sweep: from row to row the chain is one multiply,
    // one subtraction, the 1 / D and the clamp. Row j - 1's value comes straight from the row before rather than
    // through memory (a store and a load on the chain): the same value and the same order of operations.
    const auto estimate = [xs, entries, sweepRows](int j, double previous) {
        const SweepRow& row = sweepRows[j];
        double f = row.rhs;
        for (int k = row.begin; k < row.fromMemoryEnd; ++k) {
            f -= entries[k].value * xs[entries[k].column];
        }
        if (row.fromMemoryEnd < row.end) {
            f -= entries[row.fromMemoryEnd].value * previous;
        }
        return f * row.inverseDiagonal;
    };
    const auto clamp = [sweepRows](int j, double f) {
        const double minimum = sweepRows[j].minimum, maximum = sweepRows[j].maximum;
        if (maximum <= f) { // false for a NaN maximum: no upper bound
            return maximum;
        }
        return f < minimum ? minimum : f; // false for a NaN minimum: no lower bound
    };
    return Sweep(rows, x, estimate, clamp);
}

} // namespace qor_scs
