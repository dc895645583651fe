// Constraint base (thread of the owning system).
#include "scs/constraint.h"

namespace qor_scs {

Constraint::Constraint(int rows, int bodies) : bodyCount(bodies), rowCount(rows) {}

Constraint::~Constraint() = default;

// The base reports no rows and leaves the record untouched.
void Constraint::Calculate(ConstraintOutput*, SystemState*) {}

void Constraint::BeginRow(ConstraintOutput* output, int row, double C, double minimum, double maximum, double ks,
                          double kd) {
    output->C[row] = C;
    output->velocityBias[row] = 0.0;
    output->limits[row][0] = minimum;
    output->limits[row][1] = maximum;
    output->ks[row] = ks;
    output->kd[row] = kd;
    // Both body blocks are cleared, even for a one-body constraint. Calculate must therefore call
    // BeginRow before it writes a row's Jacobian entries, and then needs to set only the nonzero
    // ones.
    for (int b = 0; b < 2; ++b) {
        for (int k = 0; k < 3; ++k) {
            output->J[row][b][k] = 0.0;
            output->JDot[row][b][k] = 0.0;
        }
    }
}

} // namespace qor_scs
