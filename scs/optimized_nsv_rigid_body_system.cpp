// The stepped rigid-body system (thread that steps the system).
//
// Per integration step of length h, with v the body velocities, F the applied forces, W the reciprocal masses
// and J the constraint Jacobian (rows in constraint list order, each row's blocks in ascending body index):
//   b = -( J (v + h W F) + velocity bias + (stabilisation / h) C )
//   (J W J^T) lambda = b, each lambda within h x the row's force limits
//   constraint force of a row on a block's body = J lambda / h;  acceleration = W (F + sum of constraint forces)
// so that J v_new = -bias - (stabilisation / h) C whenever no limit is reached.
#include "scs/optimized_nsv_rigid_body_system.h"

#include <chrono>
#include <cmath>

namespace qor_scs {

namespace {

int64_t ClockNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

int64_t OptimizedNsvRigidBodySystem::NowNs() const {
    return timingEnabled ? ClockNs() : 0;
}

void OptimizedNsvRigidBodySystem::Initialize(SleSolver* solver) {
    sleSolver_ = solver;
}

void OptimizedNsvRigidBodySystem::Process(double dt, int substeps) {
    if (sleSolver_ == nullptr || substeps < 1 || !(dt > 0.0)) {
        return;
    }
    Gather();
    lastDroppedRows_ = 0;

    int64_t ns[kTimingRings] = {0, 0, 0, 0};
    const double h = dt / substeps;
    for (int s = 0; s < substeps; ++s) {
        odeSolver_.Start(&state_, h);
        bool last = false;
        while (!last) {
            last = odeSolver_.Step(&state_);
            const int64_t t0 = NowNs();
            for (int i = 0; i < state_.activeBodyCount; ++i) {
                state_.forceX[i] = 0.0;
                state_.forceY[i] = 0.0;
                state_.torque[i] = 0.0;
            }
            for (ForceGenerator* generator : forceGenerators_) {
                generator->Apply(&state_);
            }
            ns[2] += NowNs() - t0;
            ProcessConstraints(h, &ns[1], &ns[3]);
            const int64_t t1 = NowNs();
            odeSolver_.Solve(&state_);
            ns[0] += NowNs() - t1;
        }
        odeSolver_.End(&state_);
    }

    WriteBack();
    simulatedTime_ += dt;
    if (timingEnabled) {
        RecordTimings(ns);
    }
}

void OptimizedNsvRigidBodySystem::Gather() {
    const int n = GetRigidBodyCount();
    totalRows_ = 0;
    for (const Constraint* constraint : constraints_) {
        totalRows_ += constraint->rowCount;
    }
    state_.Resize(n, totalRows_);
    state_.activeBodyCount = n;
    for (int i = 0; i < n; ++i) {
        const RigidBody& body = *bodies_[i];
        state_.positionX[i] = body.positionX;
        state_.positionY[i] = body.positionY;
        state_.velocityX[i] = body.velocityX;
        state_.velocityY[i] = body.velocityY;
        state_.angle[i] = body.angle;
        state_.angularVelocity[i] = body.angularVelocity;
        state_.mass[i] = body.mass;
        state_.accelerationX[i] = 0.0;
        state_.accelerationY[i] = 0.0;
        state_.angularAcceleration[i] = 0.0;
    }
    int row = 0;
    for (int j = 0; j < GetConstraintCount(); ++j) {
        state_.firstRow[j] = row;
        row += constraints_[j]->rowCount;
    }

    W_.Resize(1, 3 * n);
    for (int i = 0; i < n; ++i) {
        // One division for both: the compiler must assume that a store to W_ may change the mass.
        const double inverseMass = 1.0 / bodies_[i]->mass;
        W_[3 * i] = inverseMass;
        W_[3 * i + 1] = inverseMass;
        W_[3 * i + 2] = 1.0 / bodies_[i]->inertia;
    }
}

bool OptimizedNsvRigidBodySystem::ConstraintBodiesRegistered(const Constraint& constraint) const {
    for (int k = 0; k < constraint.bodyCount; ++k) {
        if (!HasRigidBody(constraint.bodies[k])) {
            return false;
        }
    }
    return true;
}

// Every row is written whole (both blocks, right-hand side and limits), so nothing is cleared beforehand: the rows
// of a constraint left out of the step are emptied with zero bias, C and limits. Each row's right-hand side is
// taken as soon as the row is written, from the predicted velocities.
void OptimizedNsvRigidBodySystem::AssembleJacobian(double h) {
    const int n = state_.activeBodyCount;
    const int rows = totalRows_;
    jacobian_.Resize(3 * n, rows);
    b_.Resize(1, rows);
    limits_.Resize(2, rows);
    const double stabilisation = stabilisationFactor / h;
    const auto rightHandSide = [&](int row, double velocityBias, double C) {
        b_[row] = -((jacobian_.MultiplyRow(row, predictedVelocities_) + velocityBias) + stabilisation * C);
    };

    for (int j = 0; j < GetConstraintCount(); ++j) {
        Constraint& constraint = *constraints_[j];
        const int m = state_.firstRow[j];
        if (!ConstraintBodiesRegistered(constraint)) {
            CountDroppedRows(constraint.rowCount); // its rows stay empty and get no impulse
            for (int row = m; row < m + constraint.rowCount; ++row) {
                jacobian_.ClearRow(row);
                rightHandSide(row, 0.0, 0.0);
                limits_.Set(row, 0, 0.0);
                limits_.Set(row, 1, 0.0);
            }
            continue;
        }
        constraint.Calculate(&output_, &state_);

        // Block t of each row takes the values of the constraint's body order[t] (-1: block unused).
        int order[2] = {0, -1};
        int index[2] = {constraint.bodies[0]->index, SparseMatrix::kEmptyBlock};
        bool mergeSameBody = false;
        if (constraint.bodyCount == 2) {
            const int i0 = constraint.bodies[0]->index, i1 = constraint.bodies[1]->index;
            if (i0 == i1) {
                mergeSameBody = true;
            } else if (i0 < i1) {
                order[1] = 1;
                index[1] = i1;
            } else {
                order[0] = 1;
                order[1] = 0;
                index[0] = i1;
                index[1] = i0;
            }
        }
        for (int r = 0; r < constraint.rowCount; ++r) {
            const int row = m + r;
            for (int t = 0; t < 2; ++t) {
                const auto body = static_cast<uint8_t>(index[t]);
                if (order[t] < 0) {
                    jacobian_.SetBlock(row, t, body, 0.0, 0.0, 0.0);
                    continue;
                }
                const double* J = output_.J[r][order[t]];
                if (mergeSameBody) { // a constraint between a body and itself acts through one block
                    const double* J2 = output_.J[r][1];
                    jacobian_.SetBlock(row, t, body, J[0] + J2[0], J[1] + J2[1], J[2] + J2[2]);
                } else {
                    jacobian_.SetBlock(row, t, body, J[0], J[1], J[2]);
                }
            }
            rightHandSide(row, output_.velocityBias[r], output_.C[r]);
            limits_.Set(row, 0, h * output_.limits[r][0]);
            limits_.Set(row, 1, h * output_.limits[r][1]);
        }
    }
}

void OptimizedNsvRigidBodySystem::CountDroppedRows(int rows) {
    lastDroppedRows_ += rows;
    droppedRowCount_ += rows;
}

void OptimizedNsvRigidBodySystem::DropNonFiniteRows() {
    for (int i = 0; i < totalRows_; ++i) {
        if (!std::isfinite(b_[i])) {
            jacobian_.ClearRow(i);
            b_[i] = 0.0;
            CountDroppedRows(1);
        }
    }
}

void OptimizedNsvRigidBodySystem::ProcessConstraints(double h, int64_t* solveNs, int64_t* restNs) {
    const int64_t start = NowNs();
    const int n = state_.activeBodyCount;
    const int rows = totalRows_;
    predictedVelocities_.Resize(1, 3 * n);
    for (int i = 0; i < n; ++i) {
        predictedVelocities_[3 * i] = state_.velocityX[i] + h * (state_.forceX[i] * W_[3 * i]);
        predictedVelocities_[3 * i + 1] = state_.velocityY[i] + h * (state_.forceY[i] * W_[3 * i + 1]);
        predictedVelocities_[3 * i + 2] = state_.angularVelocity[i] + h * (state_.torque[i] * W_[3 * i + 2]);
    }
    AssembleJacobian(h);
    DropNonFiniteRows();

    const int64_t solveStart = NowNs();
    if (sleSolver_->supportsLimits) {
        sleSolver_->SolveWithLimits(jacobian_, W_, b_, limits_, &lambda_, &lambda_);
    } else {
        sleSolver_->Solve(jacobian_, W_, b_, &lambda_, &lambda_);
    }
    const int64_t solveEnd = NowNs();

    // Constraint forces of each row on each block's body, then the accelerations.
    for (int i = 0; i < n; ++i) {
        state_.accelerationX[i] = state_.forceX[i];
        state_.accelerationY[i] = state_.forceY[i];
        state_.angularAcceleration[i] = state_.torque[i];
    }
    for (int row = 0; row < rows; ++row) {
        const double scale = lambda_[row] / h;
        for (int t = 0; t < 2; ++t) {
            const int k = 2 * row + t;
            state_.constraintForceX[k] = jacobian_.Value(row, t, 0) * scale;
            state_.constraintForceY[k] = jacobian_.Value(row, t, 1) * scale;
            state_.constraintTorque[k] = jacobian_.Value(row, t, 2) * scale;
            const int body = jacobian_.BlockBody(row, t);
            if (body == SparseMatrix::kEmptyBlock) {
                continue;
            }
            state_.accelerationX[body] += state_.constraintForceX[k];
            state_.accelerationY[body] += state_.constraintForceY[k];
            state_.angularAcceleration[body] += state_.constraintTorque[k];
        }
    }
    for (int i = 0; i < n; ++i) {
        state_.accelerationX[i] *= W_[3 * i];
        state_.accelerationY[i] *= W_[3 * i + 1];
        state_.angularAcceleration[i] *= W_[3 * i + 2];
    }

    *solveNs += solveEnd - solveStart;
    *restNs += (solveStart - start) + (NowNs() - solveEnd);
}

void OptimizedNsvRigidBodySystem::WriteBack() {
    for (int i = 0; i < GetRigidBodyCount(); ++i) {
        RigidBody& body = *bodies_[i];
        body.positionX = state_.positionX[i];
        body.positionY = state_.positionY[i];
        body.previousPositionX = state_.previousPositionX[i];
        body.previousPositionY = state_.previousPositionY[i];
        body.velocityX = state_.velocityX[i];
        body.velocityY = state_.velocityY[i];
        body.previousVelocityX = state_.previousVelocityX[i];
        body.previousVelocityY = state_.previousVelocityY[i];
        body.angle = state_.angle[i];
        body.previousAngle = state_.previousAngle[i];
        body.angularVelocity = state_.angularVelocity[i];
        body.previousAngularVelocity = state_.previousAngularVelocity[i];
    }
    for (int j = 0; j < GetConstraintCount(); ++j) {
        Constraint& constraint = *constraints_[j];
        const int m = state_.firstRow[j];
        for (int r = 0; r < constraint.rowCount; ++r) {
            for (int t = 0; t < 2; ++t) {
                const int k = 2 * (m + r) + t;
                constraint.forceX[r][t] = state_.constraintForceX[k];
                constraint.forceY[r][t] = state_.constraintForceY[k];
                constraint.torque[r][t] = state_.constraintTorque[k];
            }
        }
    }
}

} // namespace qor_scs
