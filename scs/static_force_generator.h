// A constant force at a point of one body. Thread of the owning system; owners change the force between steps.
#pragma once

#include "scs/force_generator.h"
#include "scs/rigid_body.h"

namespace qor_scs {

class StaticForceGenerator : public ForceGenerator {
public:
    void SetForce(double x, double y);       // N
    void Apply(SystemState* state) override; // nothing without a body or for a body in no system

    double forceX = 0.0, forceY = 0.0; // N
    double localX = 0.0, localY = 0.0; // m, point of application in body coordinates
    RigidBody* body = nullptr;
};

} // namespace qor_scs
