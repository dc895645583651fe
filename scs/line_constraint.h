// Keeps a point of one body on a line of the world (one row, across the line). Thread of the owning system.
#pragma once

#include "scs/constraint.h"

namespace qor_scs {

class LineConstraint : public Constraint {
public:
    LineConstraint();
    void Calculate(ConstraintOutput* output, SystemState* state) override;

    double localX = 0.0, localY = 0.0;         // m, the point in body coordinates
    double linePointX = 0.0, linePointY = 0.0; // m, a world point of the line
    double directionX = 0.0, directionY = 0.0; // unit vector along the line; a longer one scales C and J alike
    double ks = 10.0;
    double kd = 1.0;
};

} // namespace qor_scs
