// Link constraint (thread of the owning system).
//
// With q0, q1 the two points: row 0: C = q0.x - q1.x, J = first (1, 0, dq0.x/dtheta0), second (-1, 0, -dq1.x/dtheta1);
//                             row 1: C = q0.y - q1.y, J = first (0, 1, dq0.y/dtheta0), second (0, -1, -dq1.y/dtheta1).
#include "scs/link_constraint.h"

#include "scs/body_point.h"

namespace qor_scs {

LinkConstraint::LinkConstraint() : Constraint(2, 2) {}

void LinkConstraint::SetLocalPosition1(double x, double y) {
    localX1 = x;
    localY1 = y;
}

void LinkConstraint::SetLocalPosition2(double x, double y) {
    localX2 = x;
    localY2 = y;
}

void LinkConstraint::Calculate(ConstraintOutput* output, SystemState* state) {
    const BodyPoint q0(*state, bodies[0]->index, localX1, localY1);
    const BodyPoint q1(*state, bodies[1]->index, localX2, localY2);
    BeginRow(output, 0, q0.qx - q1.qx, -maximumForce, maximumForce, ks, kd);
    BeginRow(output, 1, q0.qy - q1.qy, -maximumForce, maximumForce, ks, kd);
    output->J[0][0][0] = 1.0;
    output->J[0][0][2] = q0.dqxDtheta;
    output->J[0][1][0] = -1.0;
    output->J[0][1][2] = -q1.dqxDtheta;
    output->J[1][0][1] = 1.0;
    output->J[1][0][2] = q0.dqyDtheta;
    output->J[1][1][1] = -1.0;
    output->J[1][1][2] = -q1.dqyDtheta;
    output->JDot[0][0][2] = q0.jDotX;
    output->JDot[0][1][2] = -q1.jDotX;
    output->JDot[1][0][2] = q0.jDotY;
    output->JDot[1][1][2] = -q1.jDotY;
}

} // namespace qor_scs
