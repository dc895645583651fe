// The residents' approval of the power company: smoothed opinions of the price, the supply and the townspeople.
// Plain values owned by the town model on the simulation thread.
#pragma once

namespace campaign {

struct CityMoodInput {
    double step = 0.0;          // game s
    bool powered = false;       // the town receives nominal power
    bool suspended = false;     // price and supply opinions held at zero
    bool outagePlanned = false; // now lies in an announced outage window
    double hour = 0.0;          // 0..24, not rounded
    double marketPrice = 0.0;   // $/J
    double appliedPrice = 0.0;  // $/J
    double townsfolk = 0.0;     // townspeople's opinion, -1..1
    double difficultyWeight = 0.0;
};

struct CityMood {
    static constexpr double kGraceSeconds = 1800.0; // supply needed before an outage costs the one-time penalty

    void Update(const CityMoodInput& input);

    // How an opinion o in -1..1 counts toward approval: 0.35 o when positive, 1.5 o when negative (the price's
    // opinion counts in full).
    static double WeightedOpinion(double opinion);

    double graceTimer = 0.0; // game s, counts down
    bool wasPowered = true;
    double priceMood = 0.0; // -1..1
    double powerMood = 0.0;
    double townsfolkMood = 0.0;
    double approval = 0.0; // -1..1, drives plot growth
    double priceTarget = 0.0;
    double powerScore = 0.0; // -1..1
    double townsfolkInput = 0.0;
};

} // namespace campaign
