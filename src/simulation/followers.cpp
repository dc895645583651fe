// Spring followers stepped at a fixed internal rate. Each value is stepped by the one thread that owns it.
#include "simulation/followers.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>

#include "app/serializer.h"

namespace {

// Advances damped springs towards their targets in fixed substeps of 1/stepRate, so the motion
// does not depend on how callers slice time. Update adds dt to a stored leftover, spends it in
// whole substeps and keeps the remainder for the next call. A substep computes the velocity first
// and moves the position with that new velocity, which keeps a stiff spring steadier than using
// the old one. Configure has to come before the first Update, since the default stiffness is zero.
constexpr double kRadiansPerTurn = 2.0 * std::numbers::pi;
constexpr double kMaxSpringLeftover = 1.0; // s

// Time added by one Update call: a negative, NaN or infinite-negative dt adds nothing.
template <typename T>
T UsableTime(T dt) {
    // NaN fails the comparison and becomes 0; positive infinity passes, so callers must cap the
    // sum.
    return dt > T(0) ? dt : T(0);
}

// Accumulated time for the followers without a clamp of their own: any dt up to 1 s is kept exactly (the
// leftover before a call is at most one substep), while a huge or infinite dt cannot stall the caller.
template <typename T>
T CapLeftover(T leftover, T substep) {
    // With a 0.002 s substep, a leftover of 0.0015 plus a dt of 1 gives 1.0015, under the cap of
    // 1.002, so no time is lost.
    const T cap = T(1) + substep;
    return leftover < cap ? leftover : cap;
}

template <typename T>
T ClampSpeed(T v, T limit) {
    // A limit of 0 pins the speed at 0.
    if (v < -limit) {
        return -limit;
    }
    return v > limit ? limit : v;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// SpringFollower
// ---------------------------------------------------------------------------------------------------------------

SpringFollower::Settings SpringFollower::Bounded(double frequencyHz, double damping, double lower, double upper,
                                                 double position) {
    Settings settings;
    settings.position = position;
    settings.frequency = frequencyHz;
    settings.damping = damping;
    settings.lowerLimit = lower;
    settings.upperLimit = upper;
    // The Settings default of 0 would hold the follower still.
    settings.speedLimit = DBL_MAX;
    return settings;
}

void SpringFollower::Configure(const Settings& settings) {
    damping = settings.damping;
    // Needs damping already stored, because the coefficient is divided by it.
    SetFrequency(settings.frequency);
    target = settings.position;
    position = settings.position;
    velocity = settings.velocity;
    lowerLimit = settings.lowerLimit;
    upperLimit = settings.upperLimit;
    bounce = settings.bounce;
    speedLimit = settings.speedLimit;
}

void SpringFollower::SetFrequency(double frequencyHz) {
    // At 1 Hz, w is 6.28 and stiffness 39.5; damping 0.5 then gives a coefficient of 12.57, twice
    // w, which is critical.
    const double w = kRadiansPerTurn * frequencyHz;
    stiffness = w * w;
    dampingCoefficient = std::sqrt(stiffness) / damping;
}

void SpringFollower::SetDamping(double newDamping) {
    damping = newDamping;
    dampingCoefficient = std::sqrt(stiffness) / damping;
}

void SpringFollower::Step() {
    const double h = 1.0 / stepRate;
    // Force is not scaled by stiffness, so a constant one shifts the resting point by force /
    // stiffness.
    const double acceleration = (target - position) * stiffness - dampingCoefficient * velocity + force;
    velocity = ClampSpeed(velocity + acceleration * h, speedLimit);
    const double p = position + velocity * h;
    const bool hitLow = p <= lowerLimit;
    const bool hitHigh = p >= upperLimit;
    position = hitLow ? lowerLimit : (hitHigh ? upperLimit : p);
    // Only motion into the limit is reflected; a velocity already leading away is kept. Hitting
    // the upper limit at 3 with bounce 0.5 leaves -1.5.
    if ((velocity >= 0.0 && hitHigh) || (velocity < 0.0 && hitLow)) {
        velocity = -bounce * velocity;
    }
}

void SpringFollower::Update(double dt) {
    // A leftover restored from a damaged save may be negative; it must not hold the follower still.
    double leftover = std::min(std::max(leftoverTime, 0.0) + UsableTime(dt), kMaxSpringLeftover);
    const double h = 1.0 / stepRate;
    // A negative step rate would make the leftover grow forever, hence the test on h. With h at
    // 0.002, 0.0045 s runs two substeps and leaves 0.0005.
    while (h > 0.0 && leftover >= h) {
        leftover -= h;
        Step();
    }
    leftoverTime = leftover;
}

void SpringFollower::Serialize(Serializer* archive) {
    // Target, force and tuning are not saved, so the owner must set them again after loading.
    archive->SerializeDouble(velocity, 0.0, -DBL_MAX, DBL_MAX);
    archive->SerializeDouble(position, 0.0, -DBL_MAX, DBL_MAX);
    archive->SerializeDouble(leftoverTime, 0.0, -DBL_MAX, DBL_MAX);
}

// ---------------------------------------------------------------------------------------------------------------
// SpringFollower2d
// ---------------------------------------------------------------------------------------------------------------

void SpringFollower2d::Configure(const Settings& settings) {
    const float w = static_cast<float>(kRadiansPerTurn) * settings.frequency;
    stiffness = w * w;
    dampingCoefficient = std::sqrt(stiffness) / settings.damping;
    for (int lane = 0; lane < 4; ++lane) {
        position[lane] = settings.position[lane];
        target[lane] = settings.position[lane];
        velocity[lane] = settings.velocity[lane];
    }
}

void SpringFollower2d::Update(float dt) {
    const float h = 1.0f / stepRate;
    float leftover = CapLeftover(leftoverTime + UsableTime(dt), h);
    while (h > 0.0f && leftover >= h) {
        leftover -= h;
        for (int lane = 0; lane < 4; ++lane) {
            // Lanes share the coefficients but never read each other, and velocity must be updated
            // before position.
            velocity[lane] += ((target[lane] - position[lane]) * stiffness - dampingCoefficient * velocity[lane]) * h;
            position[lane] += velocity[lane] * h;
        }
    }
    leftoverTime = leftover;
}

// ---------------------------------------------------------------------------------------------------------------
// DampedFollower
// ---------------------------------------------------------------------------------------------------------------

void DampedFollower::Configure(const Settings& settings) {
    stiffness = settings.response * settings.response / std::numbers::pi;
    // Multiplies the velocity directly, unlike SpringFollower's damping, which is a divisor: here
    // a larger value damps more.
    damping = settings.damping;
    stepRate = settings.stepRate;
    speedLimit = settings.speedLimit;
    lowerStop = settings.lowerStop;
    upperStop = settings.upperStop;
}

// Leftover time survives, so the next substep may come sooner than a full step later.
void DampedFollower::Reset() {
    target = 0.0;
    velocity = 0.0;
    position = 0.0;
}

double DampedFollower::Update(double dt) {
    const double h = 1.0 / stepRate;
    leftoverTime = CapLeftover(leftoverTime + UsableTime(dt), h);
    // A leftover of exactly one substep waits for the next call, where SpringFollower would
    // already step.
    if (!(h > 0.0) || leftoverTime <= h) {
        return position;
    }
    while (leftoverTime > h) {
        leftoverTime -= h;
        velocity = ClampSpeed(velocity + ((target - position) * stiffness - damping * velocity) * h, speedLimit);
        const double p = position + velocity * h;
        if (p <= lowerStop) {
            position = lowerStop;
            // Forces the sign away from the stop: -4 becomes 4, while a velocity already rising
            // stays as it is.
            velocity = velocity < 0.0 ? -velocity : velocity;
        } else if (p >= upperStop) {
            position = upperStop;
            velocity = velocity > 0.0 ? -velocity : velocity;
        } else {
            position = p;
        }
    }
    return position;
}

// The pointer must address two doubles.
void SerializeDoublePair(double* pair, Serializer* archive) {
    archive->SerializeDouble(pair[0], 0.0, -DBL_MAX, DBL_MAX);
    archive->SerializeDouble(pair[1], 0.0, -DBL_MAX, DBL_MAX);
}
