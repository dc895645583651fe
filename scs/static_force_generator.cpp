// Static force generator (thread of the owning system).
#include "scs/static_force_generator.h"

namespace qor_scs {

void StaticForceGenerator::SetForce(double x, double y) {
    forceX = x;
    forceY = y;
}

void StaticForceGenerator::Apply(SystemState* state) {
    if (body == nullptr) {
        return;
    }
    state->ApplyForce(localX, localY, forceX, forceY, body->index);
}

} // namespace qor_scs
