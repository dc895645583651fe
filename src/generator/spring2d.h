// A spring-damper that pulls a point of one body toward an anchor in world coordinates, with a stiffness per
// axis. Used on the thread that steps the system it is registered with.
#pragma once

#include "scs/force_generator.h"
#include "scs/rigid_body.h"

#include <cfloat>

class Spring2d : public qor_scs::ForceGenerator {
public:
    // d = body point - anchor, each component clamped to its travel limit; when |d|^2 >= dead zone the body's
    // centre receives ((-damping vx - kx dx) scale, (-damping vy - ky dy) scale). Nothing for a body in no system.
    void Apply(qor_scs::SystemState* state) override;

    qor_scs::RigidBody* body = nullptr; // not owned
    double anchorX = 0.0;               // m, world
    double anchorY = 0.0;
    double localX = 0.0; // m, the pulled point in body coordinates
    double localY = 0.0;
    double limitX = DBL_MAX; // m, travel limit per axis
    double limitY = DBL_MAX;
    double stiffnessX = 100.0; // N/m
    double stiffnessY = 100.0;
    double damping = 10.0; // N s/m
    double deadZone = 0.0; // m^2
    double scale = 1.0;
};
