// Holds a point of one body at a point of the world (two rows: x and y). Thread of the owning system.
#pragma once

#include "scs/constraint.h"

namespace qor_scs {

class FixedPositionConstraint : public Constraint {
public:
    FixedPositionConstraint();
    void SetLocalPosition1(double x, double y); // m, the point in body coordinates
    void SetLocalPosition2(double x, double y); // m, the world point it is held at
    void Calculate(ConstraintOutput* output, SystemState* state) override;

    double localX = 0.0, localY = 0.0; // m
    double worldX = 0.0, worldY = 0.0; // m
    double ks = 10.0;
    double kd = 1.0;
    double maximumForceX = kDefaultMaximumForce; // N
    double maximumForceY = kDefaultMaximumForce; // N
    double errorGain = 1.0; // scales C; 0 holds the point's velocity at zero without pulling it back
};

} // namespace qor_scs
