// Projected Gauss-Seidel: the clamp (NaN bounds and estimates included), the stopping rule, warm starting, the
// sparse assembly of J W J^T against its dense form, and the semi-implicit integrator.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "scs/gauss_seidel_sle_solver.h"
#include "scs/nsv_ode_solver.h"
#include "scs/system_state.h"

namespace qor_scs {
namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

void MakeColumn(Matrix* m, std::initializer_list<double> values) {
    m->Resize(1, static_cast<int>(values.size()));
    int i = 0;
    for (double v : values) {
        (*m)[i++] = v;
    }
}

// One row acting on one body with J = (1, 0, 0) and W = 2: D = 2, so the unclamped answer is b / 2.
struct OneRowCase {
    const char* name;
    double minimum, maximum, b;
    int guessRows; // 0: no guess
    double guess;
    double expectedX;
    int expectedIterations;
};

const OneRowCase kOneRowCases[] = {
    {"Unclamped", -10, 10, 3, 0, 0, 1.5, 2},
    {"ClampedAtMaximum", 0, 1, 3, 0, 0, 1.0, 2},
    {"ClampedAtMinimum", 2, 5, 3, 0, 0, 2.0, 2},
    {"ZeroLimitsForceZero", 0, 0, 3, 0, 0, 0.0, 1},
    {"GuessAlreadySolved", -10, 10, 3, 1, 1.5, 1.5, 1},
    {"GuessOfOtherSizeIgnored", -10, 10, 3, 2, 1.5, 1.5, 2},
    {"NaNMaximumIsNoUpperBound", -10, kNaN, 3, 0, 0, 1.5, 2},
    {"NaNMinimumIsNoLowerBound", kNaN, 1, 3, 0, 0, 1.0, 2},
    {"NaNMinimumWithRoom", kNaN, 10, -3, 0, 0, -1.5, 2},
    {"NaNRightHandSideGivesZeroWithinLimits", 0.5, 10, kNaN, 0, 0, 0.5, 2},
    {"NaNRightHandSideGivesZero", -10, 10, kNaN, 1, 4.0, 0.0, 2},
};

TEST(GaussSeidel, OneRowClampAndStoppingRule) {
    for (const OneRowCase& c : kOneRowCases) {
        SCOPED_TRACE(c.name);
        SparseMatrix J;
        J.Resize(3, 1);
        J.ClearBlocks();
        J.SetBlock(0, 0, 0, 1.0, 0.0, 0.0);
        Matrix W, b, limits, x, guess;
        MakeColumn(&W, {2.0, 2.0, 2.0});
        MakeColumn(&b, {c.b});
        limits.Resize(2, 1);
        limits.Set(0, 0, c.minimum);
        limits.Set(0, 1, c.maximum);
        guess.ResizeAndFill(1, c.guessRows, c.guess);

        GaussSeidelSleSolver solver;
        EXPECT_TRUE(solver.SolveWithLimits(J, W, b, limits, &x, c.guessRows > 0 ? &guess : nullptr));
        ASSERT_EQ(x.Rows(), 1);
        EXPECT_EQ(x[0], c.expectedX);
        EXPECT_EQ(solver.iterations, c.expectedIterations);
        EXPECT_EQ(solver.nanEstimates > 0, std::isnan(c.b));
    }
}

TEST(GaussSeidel, NoRowsConvergesAfterOneSweep) {
    SparseMatrix J;
    J.Resize(3, 0);
    Matrix W, b, limits, x;
    MakeColumn(&W, {1.0, 1.0, 1.0});
    b.Resize(1, 0);
    limits.Resize(2, 0);
    GaussSeidelSleSolver solver;
    EXPECT_TRUE(solver.SolveWithLimits(J, W, b, limits, &x, &x));
    EXPECT_EQ(solver.iterations, 1);
    EXPECT_EQ(x.Rows(), 0);
}

TEST(GaussSeidel, GivesUpAfterMaximumSweepsWithLastIterate) {
    SparseMatrix J;
    J.Resize(3, 1);
    J.ClearBlocks();
    J.SetBlock(0, 0, 0, 1.0, 0.0, 0.0);
    Matrix W, b, limits, x;
    MakeColumn(&W, {2.0, 2.0, 2.0});
    MakeColumn(&b, {3.0});
    limits.Resize(2, 1);
    limits.Set(0, 0, -10.0);
    limits.Set(0, 1, 10.0);
    GaussSeidelSleSolver solver;
    solver.maxIterations = 128;
    solver.tolerance = 0.0; // no sweep can change less than nothing
    EXPECT_FALSE(solver.SolveWithLimits(J, W, b, limits, &x, nullptr));
    EXPECT_EQ(solver.iterations, 128);
    EXPECT_EQ(x[0], 1.5);
}

// Four bodies, rows coupling them in every pattern the system produces: two-body rows, one-body rows, rows
// that share one body, rows that share none, and a zero coefficient that must not enter the lists.
void BuildCoupledProblem(SparseMatrix* J, Matrix* W, Matrix* b) {
    J->Resize(12, 6);
    J->ClearBlocks();
    J->SetBlock(0, 0, 0, 1.0, 0.0, -0.3);
    J->SetBlock(0, 1, 1, -1.0, 0.0, 0.2);
    J->SetBlock(1, 0, 1, 0.0, 1.0, 0.5);
    J->SetBlock(1, 1, 2, 0.0, -1.0, -0.1);
    J->SetBlock(2, 0, 2, 0.7, 0.7, 0.0);
    J->SetBlock(3, 0, 0, 0.0, 0.0, 1.0);
    J->SetBlock(3, 1, 3, 0.0, 0.0, -2.0);
    J->SetBlock(4, 0, 3, 1.0, 0.0, 0.4);
    J->SetBlock(5, 0, 1, 0.0, 1.0, 0.0);
    J->SetBlock(5, 1, 3, 0.0, -1.0, 0.1);
    MakeColumn(W, {1.0, 1.0, 4.0, 0.5, 0.5, 2.0, 2.0, 2.0, 10.0, 1.0, 1.0, 3.0});
    MakeColumn(b, {0.3, -1.2, 0.8, 2.0, -0.4, 0.9});
}

// Every row's impulse within [-bound, bound].
void SymmetricLimits(Matrix* limits, int rows, double bound) {
    limits->Resize(2, rows);
    for (int i = 0; i < rows; ++i) {
        limits->Set(i, 0, -bound);
        limits->Set(i, 1, bound);
    }
}

// Solves J W J^T x = b to convergence with both forms (limits far away) and expects the same sweeps and x;
// sparseX receives the sparse form's x.
void ExpectSparseMatchesDense(const SparseMatrix& J, const Matrix& W, const Matrix& b, Matrix* sparseX) {
    Matrix limits, denseX;
    SymmetricLimits(&limits, b.Rows(), 1e9);
    GaussSeidelSleSolver sparse, dense;
    for (GaussSeidelSleSolver* s : {&sparse, &dense}) {
        s->maxIterations = 10000;
        s->tolerance = 1e-14;
    }
    EXPECT_TRUE(sparse.SolveWithLimits(J, W, b, limits, sparseX, nullptr));
    EXPECT_TRUE(dense.Solve(J, W, b, &denseX, nullptr));
    EXPECT_EQ(sparse.iterations, dense.iterations);
    for (int i = 0; i < b.Rows(); ++i) {
        EXPECT_NEAR((*sparseX)[i], denseX[i], 1e-12) << "row " << i;
    }
}

TEST(GaussSeidel, SparseAssemblyMatchesDenseForm) {
    SparseMatrix J;
    Matrix W, b, sparseX;
    BuildCoupledProblem(&J, &W, &b);
    ExpectSparseMatchesDense(J, W, b, &sparseX);

    // Residual of (J W J^T) x = b, with A formed column by column.
    for (int i = 0; i < 6; ++i) {
        double ax = 0.0;
        for (int k = 0; k < 6; ++k) {
            for (int column = 0; column < 12; ++column) {
                double ji = 0.0, jk = 0.0;
                for (int t = 0; t < 2; ++t) {
                    if (J.BlockBody(i, t) == column / 3) {
                        ji = J.Value(i, t, column % 3);
                    }
                    if (J.BlockBody(k, t) == column / 3) {
                        jk = J.Value(k, t, column % 3);
                    }
                }
                ax += ji * W[column] * jk * sparseX[k];
            }
        }
        EXPECT_NEAR(ax, b[i], 1e-10) << "row " << i;
    }
}

// Couplings of every pair count: rows 0 and 1 share both their bodies (two pairs, as a link's rows do), rows 2
// and 3 each name body 2 in both blocks (four pairs), row 4 shares one body with each of them (one pair).
TEST(GaussSeidel, CouplingsOfEveryPairCountMatchDenseForm) {
    SparseMatrix J;
    J.Resize(9, 5);
    J.ClearBlocks();
    J.SetBlock(0, 0, 0, 1.0, 0.0, -0.3);
    J.SetBlock(0, 1, 1, -1.0, 0.0, 0.2);
    J.SetBlock(1, 0, 0, 0.0, 1.0, 0.6);
    J.SetBlock(1, 1, 1, 0.0, -1.0, -0.4);
    J.SetBlock(2, 0, 2, 0.5, 0.0, 0.1);
    J.SetBlock(2, 1, 2, 0.25, 0.0, 0.3);
    J.SetBlock(3, 0, 2, 0.0, 0.8, -0.2);
    J.SetBlock(3, 1, 2, 0.0, 0.4, 0.7);
    J.SetBlock(4, 0, 1, 0.3, 0.9, 0.0);
    J.SetBlock(4, 1, 2, -0.3, -0.9, 0.5);
    Matrix W, b;
    MakeColumn(&W, {1.0, 1.0, 4.0, 0.5, 0.5, 2.0, 2.0, 2.0, 10.0});
    MakeColumn(&b, {0.3, -1.2, 0.8, 2.0, -0.4});
    Matrix sparseX;
    ExpectSparseMatchesDense(J, W, b, &sparseX);
}

// A value of J or W that is not finite, in a row's block (row 1 on body 1's y) or in W (body 1's y, which rows 0
// and 5 touch with a zero and row 1 with a one), leaves every impulse finite.
TEST(GaussSeidel, NonFiniteCoefficientLeavesEveryImpulseFinite) {
    const double kInfinity = std::numeric_limits<double>::infinity();
    struct Case {
        double jValue; // row 1's value on body 1's y
        double wValue; // W of body 1's y
    };
    for (const Case& c :
         {Case{kNaN, 2.0}, Case{kInfinity, 2.0}, Case{-kInfinity, 2.0}, Case{1.0, kInfinity}, Case{1.0, kNaN}}) {
        SCOPED_TRACE(testing::Message() << "J " << c.jValue << ", W " << c.wValue);
        SparseMatrix J;
        Matrix W, b, limits, x;
        BuildCoupledProblem(&J, &W, &b);
        J.SetBlock(1, 0, 1, 0.0, c.jValue, 0.5);
        W[4] = c.wValue;
        SymmetricLimits(&limits, 6, 5.0);
        GaussSeidelSleSolver solver;
        solver.SolveWithLimits(J, W, b, limits, &x, nullptr);
        for (int i = 0; i < 6; ++i) {
            EXPECT_TRUE(std::isfinite(x[i])) << "row " << i;
        }
        if (std::isnan(c.jValue)) {
            EXPECT_GT(solver.nanEstimates, 0);
        }
    }
}

// One solver kept across solves, as the system keeps it: whatever changed in J since the last solve, the answer
// is the one a fresh solver gives, and the coupling pattern is worked out again only when a block's body changed.
struct ReuseCase {
    const char* name;
    void (*change)(SparseMatrix* J, Matrix* b);
    int expectedBuilds;
};

const ReuseCase kReuseCases[] = {
    {"ValuesOnly",
     [](SparseMatrix* J, Matrix* b) {
         J->SetBlock(0, 0, 0, 0.8, 0.1, -0.2);
         J->SetBlock(5, 1, 3, 0.0, -1.0, 0.0);
         (*b)[2] = -0.5;
     },
     1},
    {"RowMovesToAnotherBody", [](SparseMatrix* J, Matrix*) { J->SetBlock(4, 0, 2, 1.0, 0.0, 0.4); }, 2},
    {"SecondBlockAdded", [](SparseMatrix* J, Matrix*) { J->SetBlock(2, 1, 3, 0.0, 0.5, 0.5); }, 2},
    {"RowDropped", [](SparseMatrix* J, Matrix*) { J->ClearRow(3); }, 2},
    {"LastRowRemoved",
     [](SparseMatrix* J, Matrix* b) {
         J->Resize(12, 5);
         b->Resize(1, 5);
     },
     2},
    {"BodyBeyondTheColumns", [](SparseMatrix* J, Matrix*) { J->Resize(9, 6); }, 2},
};

TEST(GaussSeidel, ReusedSolverMatchesAFreshOne) {
    for (const ReuseCase& c : kReuseCases) {
        SCOPED_TRACE(c.name);
        SparseMatrix J;
        Matrix W, b, limits, first, x, freshX; // x starts from zero, as freshX does
        BuildCoupledProblem(&J, &W, &b);
        SymmetricLimits(&limits, 6, 1.0);
        GaussSeidelSleSolver reused, fresh;
        reused.SolveWithLimits(J, W, b, limits, &first, nullptr);
        c.change(&J, &b);
        limits.Resize(2, b.Rows());
        reused.SolveWithLimits(J, W, b, limits, &x, nullptr);
        fresh.SolveWithLimits(J, W, b, limits, &freshX, nullptr);
        EXPECT_EQ(reused.structureBuilds, c.expectedBuilds);
        EXPECT_EQ(reused.iterations, fresh.iterations);
        ASSERT_EQ(x.Rows(), freshX.Rows());
        for (int i = 0; i < x.Rows(); ++i) {
            EXPECT_EQ(x[i], freshX[i]) << "row " << i;
        }
    }
}

TEST(NsvOdeSolver, SemiImplicitEulerStep) {
    SystemState state;
    state.Resize(1, 0);
    state.activeBodyCount = 1;
    state.positionX[0] = 1.0;
    state.velocityX[0] = 2.0;
    state.velocityY[0] = -1.0;
    state.angularVelocity[0] = 0.5;
    state.accelerationY[0] = 10.0;
    NsvOdeSolver ode;
    ode.Start(&state, 0.1);
    EXPECT_TRUE(ode.Step(&state));
    ode.Solve(&state);
    EXPECT_EQ(state.dt, 0.1);
    // No acceleration: moved by v h, velocity kept.
    EXPECT_DOUBLE_EQ(state.positionX[0], 1.2);
    EXPECT_EQ(state.velocityX[0], 2.0);
    EXPECT_DOUBLE_EQ(state.angle[0], 0.05);
    // Acceleration: the new velocity moves the body.
    EXPECT_DOUBLE_EQ(state.velocityY[0], 0.0);
    EXPECT_DOUBLE_EQ(state.positionY[0], 0.0);
    EXPECT_EQ(state.previousPositionX[0], 1.0);
    EXPECT_EQ(state.previousVelocityY[0], -1.0);
}

} // namespace
} // namespace qor_scs
