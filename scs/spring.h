// A damped spring between points of two bodies; an end on a body in no system is anchored at that body's
// current pose and receives no force. Thread of the owning system.
#pragma once

#include <limits>

#include "scs/force_generator.h"
#include "scs/rigid_body.h"

namespace qor_scs {

class Spring : public ForceGenerator {
public:
    // d = second point - first point; effective length = |d| clamped to [minimumLength, maximumLength];
    // u = d / |d| (0 when |d| < 1e-8); F = (ks (effective length - rest length) + kd (v2 - v1) . u) u with each
    // component limited to +-500000 N; F acts on the first point, -F on the second.
    // Nothing when either body pointer is null.
    void Apply(SystemState* state) override;

    double minimumLength = 0.0;                                // m
    double maximumLength = std::numeric_limits<double>::max(); // m
    double restLength = 1.0;                                   // m
    double ks = 0.0;                                           // N/m
    double kd = 0.0;                                           // N s/m
    double localX1 = 0.0, localY1 = 0.0;                       // m, on the first body
    double localX2 = 0.0, localY2 = 0.0;                       // m, on the second body
    RigidBody* body1 = nullptr;
    RigidBody* body2 = nullptr;

private:
    static constexpr double kMinimumDirectionLength = 1e-8; // m
    static constexpr double kMaximumForce = 500000.0;       // N, per component
};

} // namespace qor_scs
