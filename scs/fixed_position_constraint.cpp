// Fixed-position constraint (thread of the owning system).
//
// With q the body point: row 0: C = gain (q.x - world x), J = (1, 0, dq.x/dtheta);
//                        row 1: C = gain (q.y - world y), J = (0, 1, dq.y/dtheta).
#include "scs/fixed_position_constraint.h"

#include "scs/body_point.h"

namespace qor_scs {

FixedPositionConstraint::FixedPositionConstraint() : Constraint(2, 1) {}

void FixedPositionConstraint::SetLocalPosition1(double x, double y) {
    localX = x;
    localY = y;
}

void FixedPositionConstraint::SetLocalPosition2(double x, double y) {
    worldX = x;
    worldY = y;
}

void FixedPositionConstraint::Calculate(ConstraintOutput* output, SystemState* state) {
    const BodyPoint q(*state, bodies[0]->index, localX, localY);
    BeginRow(output, 0, errorGain * (q.qx - worldX), -maximumForceX, maximumForceX, ks, kd);
    BeginRow(output, 1, errorGain * (q.qy - worldY), -maximumForceY, maximumForceY, ks, kd);
    output->J[0][0][0] = 1.0;
    output->J[0][0][2] = q.dqxDtheta;
    output->J[1][0][1] = 1.0;
    output->J[1][0][2] = q.dqyDtheta;
    output->JDot[0][0][2] = q.jDotX;
    output->JDot[1][0][2] = q.jDotY;
}

} // namespace qor_scs
