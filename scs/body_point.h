// A point fixed in a body, evaluated from the solver's working state: the geometry shared by the point
// constraints. Used on the thread that steps the owning system.
#pragma once

#include "scs/system_state.h"

namespace qor_scs {

// With theta the body's angle, omega its angular velocity and l the local point:
//   q = p + R(theta) l
//   dq/dtheta = (-sin theta lx - cos theta ly, cos theta lx - sin theta ly)
//   d/dt (dq/dtheta) = (omega (sin theta ly - cos theta lx), -omega (sin theta lx + cos theta ly))
struct BodyPoint {
    BodyPoint(const SystemState& state, int body, double lx, double ly) {
        const double omega = state.angularVelocity[body];
        double c, s;
        state.Rotation(body, &c, &s);
        qx = state.positionX[body] + c * lx - s * ly;
        qy = state.positionY[body] + s * lx + c * ly;
        dqxDtheta = -s * lx - c * ly;
        dqyDtheta = c * lx - s * ly;
        jDotX = omega * (s * ly - c * lx);
        jDotY = -omega * (s * lx + c * ly);
    }

    double qx, qy;               // m
    double dqxDtheta, dqyDtheta; // m/rad
    double jDotX, jDotY;         // m/(rad s)
};

} // namespace qor_scs
