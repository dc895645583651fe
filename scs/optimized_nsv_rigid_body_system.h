// The rigid-body system every owner builds: gathers the bodies, applies the force generators, solves the
// constraint impulses with a projected Gauss-Seidel solver (warm-started), integrates with semi-implicit Euler
// and writes the results back. Used by one thread at a time, the one that steps it; after the first step with
// a given number of bodies and constraint rows, a step allocates nothing.
#pragma once

#include <cstdint>

#include "scs/constraint.h"
#include "scs/matrix.h"
#include "scs/nsv_ode_solver.h"
#include "scs/rigid_body_system.h"
#include "scs/sle_solver.h"
#include "scs/sparse_matrix.h"

namespace qor_scs {

class OptimizedNsvRigidBodySystem : public RigidBodySystem {
public:
    // Sets the linear solver (not owned; must outlive its use). Without one, Process does nothing.
    void Initialize(SleSolver* solver);
    // Advances by dt seconds in `substeps` equal steps. Nothing happens without a solver, for substeps < 1 or
    // for a dt that is not positive.
    void Process(double dt, int substeps) override;

    double GetSimulatedTime() const { return simulatedTime_; } // s, sum of the dt of every Process
    const Matrix& GetImpulses() const { return lambda_; }      // N s per constraint row, last step

    // Rows left out of a step's solve (they exert nothing that step): their right-hand side was not finite
    // (NaN or infinite position, velocity, force or Jacobian), or their constraint names a body that is not
    // registered with this system. The owner reads these to notice a poisoned mechanism.
    int64_t GetDroppedRowCount() const { return droppedRowCount_; } // since construction
    int GetLastDroppedRows() const { return lastDroppedRows_; }     // in the last Process call

    double stabilisationFactor = 1.0; // fraction of the position error removed per step

private:
    // Clock reading for the phase timings (ns); 0 while timing is off.
    int64_t NowNs() const;
    void Gather();
    void WriteBack();
    // One integration step of length h; adds the linear-solve and the remaining times (ns).
    void ProcessConstraints(double h, int64_t* solveNs, int64_t* restNs);
    // J, the right-hand side b and the limits of every row, from the constraints and the predicted velocities.
    void AssembleJacobian(double h);
    // A row whose right-hand side is not finite is emptied (its impulse comes out 0) and counted.
    void DropNonFiniteRows();
    void CountDroppedRows(int rows);
    bool ConstraintBodiesRegistered(const Constraint& constraint) const;

    NsvOdeSolver odeSolver_;
    SleSolver* sleSolver_ = nullptr;
    double simulatedTime_ = 0.0; // s
    int totalRows_ = 0;
    int64_t droppedRowCount_ = 0;
    int lastDroppedRows_ = 0;

    ConstraintOutput output_{};
    SparseMatrix jacobian_;
    Matrix W_;                   // 1/m, 1/m, 1/I per body
    Matrix limits_;              // (h minimum, h maximum) per row: impulse limits
    Matrix predictedVelocities_; // v + h W F
    Matrix b_;                   // -(J (v + h W F) + velocity bias + (stabilisation / h) C) per row
    Matrix lambda_;              // impulse per row; the next solve's starting guess
};

} // namespace qor_scs
