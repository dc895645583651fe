// Line constraint (thread of the owning system).
//
// With n = (-direction y, direction x): C = n . (q - line point), J = (n.x, n.y, n . dq/dtheta), limits +-500000.
#include "scs/line_constraint.h"

#include "scs/body_point.h"

namespace qor_scs {

LineConstraint::LineConstraint() : Constraint(1, 1) {}

void LineConstraint::Calculate(ConstraintOutput* output, SystemState* state) {
    const BodyPoint q(*state, bodies[0]->index, localX, localY);
    const double nx = -directionY, ny = directionX;
    BeginRow(output, 0, nx * (q.qx - linePointX) + ny * (q.qy - linePointY), -kDefaultMaximumForce,
             kDefaultMaximumForce, ks, kd);
    output->J[0][0][0] = nx;
    output->J[0][0][1] = ny;
    output->J[0][0][2] = nx * q.dqxDtheta + ny * q.dqyDtheta;
    output->JDot[0][0][2] = nx * q.jDotX + ny * q.jDotY;
}

} // namespace qor_scs
