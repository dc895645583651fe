// Working copy of a system's bodies during a step, on which force generators, constraints and the integrator
// operate. Arrays only grow; used on the thread that steps the owning system.
#pragma once

#include <cstdint>
#include <memory>

namespace qor_scs {

class SystemState {
public:
    using Doubles = std::unique_ptr<double[]>;

    // Nothing happens when the body capacity is at least `bodies` and the row capacity at least `rows`;
    // otherwise every array is reallocated at exactly the requested sizes (contents undefined).
    void Resize(int bodies, int rows);

    // Adds a force (N) at a body point given in body coordinates (m) and its torque r x F. Nothing for a body
    // index outside the gathered bodies (-1: a body in no system).
    void ApplyForce(double localX, double localY, double forceX, double forceY, int body);
    // World position (m) of a body point given in body coordinates.
    void LocalToWorld(double localX, double localY, double* worldX, double* worldY, int body) const;
    // Velocity (m/s) of a body point given in body coordinates.
    void VelocityAtPoint(double localX, double localY, double* velocityX, double* velocityY, int body) const;
    // True for the index of a body gathered for this step.
    bool HasBody(int body) const { return body >= 0 && body < activeBodyCount; }
    // Cosine and sine of a body's angle. The constraints and forces of one integration stage all ask for the same
    // few bodies' angles, so each pair is worked out once per angle a body takes (the same bits as afresh).
    void Rotation(int body, double* c, double* s) const;

    std::unique_ptr<int[]> firstRow; // per constraint: its first global row (sized by the row capacity)

    // Per body, at the body's index.
    Doubles angularAcceleration; // rad/s^2
    Doubles angularVelocity;     // rad/s
    Doubles previousAngularVelocity;
    Doubles angle; // rad
    Doubles previousAngle;
    Doubles accelerationX; // m/s^2
    Doubles accelerationY;
    Doubles velocityX; // m/s
    Doubles velocityY;
    Doubles previousVelocityX;
    Doubles previousVelocityY;
    Doubles positionX; // m
    Doubles positionY;
    Doubles previousPositionX;
    Doubles previousPositionY;
    Doubles forceX; // N
    Doubles forceY;
    Doubles torque; // N m

    // Per row, two values (block 0, block 1): what the row exerts on each block's body.
    Doubles constraintForceX; // N, at [2 row + block]
    Doubles constraintForceY;
    Doubles constraintTorque; // N m

    Doubles mass; // kg, per body

    int bodyCount = 0;       // body capacity
    int rowCount = 0;        // row capacity
    double dt = 0.0;         // s, length of the current integration step
    int activeBodyCount = 0; // bodies gathered for the current step (at most bodyCount)

private:
    // Per body: the angle (rad, as bits; NaN until first asked) whose cosine and sine are kept.
    mutable std::unique_ptr<uint64_t[]> rotationAngle_;
    mutable Doubles rotationCos_;
    mutable Doubles rotationSin_;
};

} // namespace qor_scs
