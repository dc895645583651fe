// Pins a point of one body to a point of another (two rows: x and y). Thread of the owning system.
#pragma once

#include "scs/constraint.h"

namespace qor_scs {

class LinkConstraint : public Constraint {
public:
    LinkConstraint();
    void SetLocalPosition1(double x, double y); // m, the point on the first body, in its coordinates
    void SetLocalPosition2(double x, double y); // m, the point on the second body, in its coordinates
    void Calculate(ConstraintOutput* output, SystemState* state) override;

    double localX1 = 0.0, localY1 = 0.0; // m
    double localX2 = 0.0, localY2 = 0.0; // m
    double ks = 10.0;
    double kd = 1.0;
    double maximumForce = kDefaultMaximumForce; // N, both rows
};

} // namespace qor_scs
