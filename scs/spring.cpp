// Spring force generator (thread of the owning system).
#include "scs/spring.h"

#include <algorithm>
#include <cmath>

namespace qor_scs {

namespace {

struct SpringEnd {
    double x, y;   // m
    double vx, vy; // m/s
};

// Point and velocity of one end: from the working state for a body of this system, else from the body
// record's current pose at rest.
SpringEnd EvaluateEnd(const SystemState& state, const RigidBody& body, double lx, double ly) {
    SpringEnd end{};
    if (state.HasBody(body.index)) {
        state.LocalToWorld(lx, ly, &end.x, &end.y, body.index);
        state.VelocityAtPoint(lx, ly, &end.vx, &end.vy, body.index);
    } else {
        body.LocalToWorld(lx, ly, &end.x, &end.y, 1.0);
    }
    return end;
}

} // namespace

void Spring::Apply(SystemState* state) {
    if (body1 == nullptr || body2 == nullptr) {
        return;
    }
    const SpringEnd e1 = EvaluateEnd(*state, *body1, localX1, localY1);
    const SpringEnd e2 = EvaluateEnd(*state, *body2, localX2, localY2);

    const double dx = e2.x - e1.x, dy = e2.y - e1.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    double effectiveLength = std::min(length, maximumLength);
    effectiveLength = std::max(effectiveLength, minimumLength);

    double ux = 0.0, uy = 0.0;
    if (std::abs(length) >= kMinimumDirectionLength) {
        ux = dx / length;
        uy = dy / length;
    }
    const double v = (e2.vx - e1.vx) * ux + (e2.vy - e1.vy) * uy;
    const double magnitude = ks * (effectiveLength - restLength) + kd * v;
    const double fx = std::clamp(magnitude * ux, -kMaximumForce, kMaximumForce);
    const double fy = std::clamp(magnitude * uy, -kMaximumForce, kMaximumForce);

    state->ApplyForce(localX1, localY1, fx, fy, body1->index);
    state->ApplyForce(localX2, localY2, -fx, -fy, body2->index);
}

} // namespace qor_scs
