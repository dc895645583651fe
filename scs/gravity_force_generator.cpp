// Gravity force generator (thread of the owning system).
#include "scs/gravity_force_generator.h"

namespace qor_scs {

void GravityForceGenerator::Apply(SystemState* state) {
    for (int i = 0; i < state->activeBodyCount; ++i) {
        state->forceY[i] -= state->mass[i] * g;
    }
}

} // namespace qor_scs
