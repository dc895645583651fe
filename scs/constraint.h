// Base of all constraints and the record through which a constraint reports its rows each step.
// Constraints are called on the thread that steps the system they are registered with.
#pragma once

#include <cstdint>

#include "scs/rigid_body.h"
#include "scs/system_state.h"

namespace qor_scs {

// Filled by Constraint::Calculate. Rows are the constraint's own (0 .. rowCount - 1); bodies are in the
// constraint's own order (first, second). The system reads C, J, velocityBias and limits; the record is reused
// between constraints without being cleared, so Calculate writes all of those for its rows.
struct ConstraintOutput {
    double C[3];          // position error of each row (m or rad)
    double J[3][2][3];    // [row][body][vx, vy, angular velocity]
    double JDot[3][2][3]; // time derivative of J (reported, not used by the system)
    double velocityBias[3];
    double limits[3][2]; // [row][0 = minimum, 1 = maximum] force (N) or torque (N m) the row may exert
    double ks[3];        // stiffness the row reports
    double kd[3];        // damping the row reports
};

class Constraint {
public:
    // rows: 1 to 3; bodies: 1 or 2 (the system refuses other counts).
    Constraint(int rows, int bodies);
    virtual ~Constraint();
    virtual void Calculate(ConstraintOutput* output, SystemState* state);

    int32_t index = -1; // position in the system's constraint list; -1 when in no system
    int32_t bodyCount;
    RigidBody* bodies[2] = {nullptr, nullptr}; // set by the owner before the constraint is added
    // What each row exerted on each block's body in the last step; block 0 is the body with the lower system
    // index (the only body of a one-body constraint).
    double forceX[3][2] = {}; // N
    double forceY[3][2] = {}; // N
    double torque[3][2] = {}; // N m
    int32_t rowCount;

protected:
    static constexpr double kDefaultMaximumForce = 500000.0; // N (or N m for the rotational rows)

    // Starts row `row` of the output: C, a zero velocity bias, the limits, ks and kd, with J and J-dot cleared.
    static void BeginRow(ConstraintOutput* output, int row, double C, double minimum, double maximum, double ks,
                         double kd);
};

} // namespace qor_scs
