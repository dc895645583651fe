// The campaign simulation extension: construction, world set-up, small services, the extension slots and the
// town's and parts model's view of the campaign.
#include "campaign/generator_dlc_simulation.h"

namespace campaign {

double GeneratorDlcSimulation::DifficultyBlend(int32_t difficultyLevel, double a, double b) {
    switch (difficultyLevel) {
    case 0:
        return a;
    case 1:
        return 0.75 * a + 0.25 * b;
    case 3:
        return b;
    default: // HARD, and the difficulty not yet chosen
        return 0.5 * a + 0.5 * b;
    }
}

} // namespace campaign
