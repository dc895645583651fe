// The rigid-body record that owners embed in their own objects and register with a system; the system reads
// it when a step starts and writes it back when the step ends. Plain data; used by whichever thread owns the
// system it is registered with.
#pragma once

#include <cmath>
#include <cstdint>

namespace qor_scs {

struct RigidBody {
    // Pose blended between the previous and the current step by s (1 = current), local point to world.
    void LocalToWorld(double localX, double localY, double* worldX, double* worldY, double s) const {
        const double a = (1.0 - s) * previousAngle + s * angle;
        const double px = (1.0 - s) * previousPositionX + s * positionX;
        const double py = (1.0 - s) * previousPositionY + s * positionY;
        const double c = std::cos(a), sn = std::sin(a);
        *worldX = px + c * localX - sn * localY;
        *worldY = py + sn * localX + c * localY;
    }

    double positionX = 0.0; // m, centre of mass
    double positionY = 0.0;
    double previousPositionX = 0.0; // m, at the start of the last integration step
    double previousPositionY = 0.0;
    double velocityX = 0.0; // m/s
    double velocityY = 0.0;
    double previousVelocityX = 0.0;
    double previousVelocityY = 0.0;
    double angle = 0.0; // rad, counter-clockwise
    double previousAngle = 0.0;
    double angularVelocity = 0.0; // rad/s
    double previousAngularVelocity = 0.0;
    double mass = 0.0;    // kg, must be positive
    double inertia = 0.0; // kg m^2, must be positive
    int32_t index = -1;   // position in the owning system's body list; -1 when in no system (set back to -1 by
                          // the system's RemoveRigidBody and Reset)
};

} // namespace qor_scs
