// The damped followers of the scene's levers, handles and valves: stepped 10,000 times a second, no speed
// limit, end stops at 0 and 1. Main thread only.
#pragma once

#include "simulation/followers.h"

#include <cfloat>

// Configures the follower (stiffness response^2 / pi) and puts its target and position at `start`.
inline void SetUpUnitFollower(DampedFollower* follower, double response, double damping, double start) {
    DampedFollower::Settings settings;
    settings.response = response;
    settings.damping = damping;
    settings.stepRate = 10000.0;
    settings.speedLimit = DBL_MAX;
    settings.lowerStop = 0.0;
    settings.upperStop = 1.0;
    follower->Configure(settings);
    follower->target = start;
    follower->position = start;
}
