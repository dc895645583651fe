// Working state of a rigid-body system (thread of the owning system).
#include "scs/system_state.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace qor_scs {

void SystemState::Resize(int bodies, int rows) {
    if (bodyCount >= bodies && rowCount >= rows) {
        return;
    }
    firstRow = std::make_unique<int[]>(rows);
    for (Doubles* a :
         {&angularAcceleration, &angularVelocity, &previousAngularVelocity, &angle, &previousAngle, &accelerationX,
          &accelerationY, &velocityX, &velocityY, &previousVelocityX, &previousVelocityY, &positionX, &positionY,
          &previousPositionX, &previousPositionY, &forceX, &forceY, &torque, &mass}) {
        *a = std::make_unique<double[]>(bodies);
    }
    rotationAngle_ = std::make_unique<uint64_t[]>(bodies);
    std::fill_n(rotationAngle_.get(), bodies, std::bit_cast<uint64_t>(std::numeric_limits<double>::quiet_NaN()));
    rotationCos_ = std::make_unique<double[]>(bodies);
    rotationSin_ = std::make_unique<double[]>(bodies);
    for (Doubles* a : {&constraintForceX, &constraintForceY, &constraintTorque}) {
        *a = std::make_unique<double[]>(2 * static_cast<size_t>(rows));
    }
    bodyCount = bodies;
    rowCount = rows;
}

void SystemState::Rotation(int body, double* c, double* s) const {
    // The angle is read once: a store to the cache could, for all the compiler knows, change angle[body], and
    // with one argument it takes cosine and sine in one call (the same values as the two separate calls).
    const double theta = angle[body];
    const uint64_t bits = std::bit_cast<uint64_t>(theta);
    if (rotationAngle_[body] != bits) {
        rotationAngle_[body] = bits;
        rotationCos_[body] = std::cos(theta);
        rotationSin_[body] = std::sin(theta);
    }
    *c = rotationCos_[body];
    *s = rotationSin_[body];
}

void SystemState::ApplyForce(double localX, double localY, double fx, double fy, int body) {
    if (!HasBody(body)) {
        return;
    }
    double c, s;
    Rotation(body, &c, &s);
    const double rx = c * localX - s * localY;
    const double ry = s * localX + c * localY;
    forceX[body] += fx;
    forceY[body] += fy;
    torque[body] += rx * fy - ry * fx;
}

void SystemState::LocalToWorld(double localX, double localY, double* worldX, double* worldY, int body) const {
    double c, s;
    Rotation(body, &c, &s);
    *worldX = positionX[body] + c * localX - s * localY;
    *worldY = positionY[body] + s * localX + c * localY;
}

void SystemState::VelocityAtPoint(double localX, double localY, double* vx, double* vy, int body) const {
    double c, s;
    Rotation(body, &c, &s);
    const double rx = c * localX - s * localY;
    const double ry = s * localX + c * localY;
    *vx = velocityX[body] - angularVelocity[body] * ry;
    *vy = velocityY[body] + angularVelocity[body] * rx;
}

} // namespace qor_scs
