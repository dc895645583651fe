// The two-axis anchor spring.
#include "generator/spring2d.h"

#include "scs/system_state.h"

#include <algorithm>

// Turns the pulled point's offset and velocity into a single force on the body, keeping no state
// between calls.
void Spring2d::Apply(qor_scs::SystemState* state) {
    if (body == nullptr || !state->HasBody(body->index)) {
        return;
    }
    double px = 0.0, py = 0.0, vx = 0.0, vy = 0.0;
    state->LocalToWorld(localX, localY, &px, &py, body->index);
    state->VelocityAtPoint(localX, localY, &vx, &vy, body->index);
    const double dx = std::clamp(px - anchorX, -limitX, limitX);
    const double dy = std::clamp(py - anchorY, -limitY, limitY);
    // Inside the dead zone the damping goes too, not only the pull.
    if (dx * dx + dy * dy < deadZone) {
        return;
    }
    const double fx = (-damping * vx - dx * stiffnessX) * scale;
    const double fy = (-damping * vy - dy * stiffnessY) * scale;
    state->ApplyForce(0.0, 0.0, fx, fy, body->index);
}
