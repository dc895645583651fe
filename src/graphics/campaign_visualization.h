// What the particle engine needs of the campaign's city screen, which owns the one engine: a place to deliver the
// money its transfers carry, and where fireworks start. Main thread only.
#pragma once

#include "kos_math.h"

class CampaignVisualization {
public:
    virtual ~CampaignVisualization() = default;
    // Adds the amount to the balance the campaign displays (the money read-out follows it).
    virtual void AddDisplayedFunds(double amount) = 0;
    // The world position of the city view's origin (w = 1).
    virtual koMath::Vector GetCityViewOrigin() = 0;
};
