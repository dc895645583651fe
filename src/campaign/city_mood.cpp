// Approval model. Simulation thread.
#include "campaign/city_mood.h"

#include <algorithm>
#include <cmath>

#include "campaign/campaign_math.h"

namespace campaign {

namespace {

constexpr double kPriceTimeConstant = 286.47889756539274; // game s
constexpr double kPowerTimeConstant = 572.9577951307855;  // game s
constexpr double kApprovalTimeConstant = 1800.0;          // game s
constexpr double kNightScoreRate = 6.944444444444445e-6;  // per game s
constexpr double kDayScoreRate = 2.777777777777778e-5;    // per game s

} // namespace

double CityMood::WeightedOpinion(double opinion) {
    // An opinion of 0.5 gives 0.175, one of -0.5 gives -0.75; only one of the two terms is nonzero
    // at a time.
    return 0.35 * Clamp01(opinion) - 1.5 * (1.0 - Clamp01(opinion + 1.0));
}

void CityMood::Update(const CityMoodInput& input) {
    const double dt = input.step;
    const double w = input.difficultyWeight;
    graceTimer = std::max(0.0, graceTimer - dt);

    if (!input.suspended) {
        // The opinion saturates once the prices differ by kMinPricePerJoule; half that difference
        // gives 0.5.
        const double gap = Clamp01(std::fabs(input.marketPrice - input.appliedPrice) / kMinPricePerJoule);
        priceTarget = input.marketPrice > input.appliedPrice ? gap : -gap;
    }
    const double a1 = dt / (dt + kPriceTimeConstant);
    priceMood = (1.0 - a1) * priceMood + a1 * priceTarget;

    if (input.suspended) {
        powerScore = 0.0;
    } else if (input.powered || input.outagePlanned) {
        powerScore += ((1.0 - w) * 1.5 + w * 0.75) * kNightScoreRate * dt;
        if (!wasPowered) {
            wasPowered = true;
            graceTimer = kGraceSeconds;
        }
    } else {
        // The exact comparison works because std::max stops the timer at 0.0. An outage that
        // starts within the grace period leaves wasPowered set, so the penalty, 0.125 to 0.3125 by
        // difficulty weight, still falls if the outage outlasts the timer.
        if (wasPowered && graceTimer == 0.0) {
            wasPowered = false;
            powerScore -= ((1.0 - w) * 0.5 + w * 1.25) * 0.25;
        }
        // Outages at night cost a quarter of the daytime rate.
        const double rate = (input.hour > 21.0 || input.hour < 5.0) ? kNightScoreRate : kDayScoreRate;
        powerScore -= rate * ((1.0 - w) * 0.25 + w * 1.25) * dt;
    }
    powerScore = std::clamp(powerScore, -1.0, 1.0);

    const double a2 = dt / (dt + kPowerTimeConstant);
    powerMood = a2 * powerScore + (1.0 - a2) * powerMood;
    townsfolkInput = std::clamp(input.townsfolk, -1.0, 1.0);
    // std::clamp lets NaN through, and a NaN would never leave the running average.
    if (std::isnan(townsfolkInput)) {
        townsfolkInput = 0.0;
    }
    townsfolkMood = (1.0 - a2) * townsfolkMood + a2 * townsfolkInput;

    // Without power a good price earns nothing, while a bad one still counts.
    const double p = input.powered ? priceMood : std::min(0.0, priceMood);
    double u = std::clamp(WeightedOpinion(powerMood) + p + WeightedOpinion(townsfolkMood), -1.0, 1.0);
    if (!input.powered) {
        u = std::min(u, 0.0);
    }
    const double a3 = dt / (dt + kApprovalTimeConstant);
    approval = a3 * u + (1.0 - a3) * approval;
}

} // namespace campaign
