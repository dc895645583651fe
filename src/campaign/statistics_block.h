// Running statistics of a campaign: money per ledger category, energy served against fuel burnt, outages and
// powered time. Kept by the campaign simulation, copied into every state snapshot, and frozen once for the
// closing letter.
#pragma once

#include <array>
#include <cstdint>

class Serializer;

namespace campaign {

struct StatisticsBlock {
    static constexpr int32_t kMoneyCategories = 6; // ledger categories 0..5 (see LedgerCategory)

    std::array<double, kMoneyCategories> money{}; // $ booked per ledger category
    double energyServed = 0.0;                    // town J delivered while powered
    double fuelEnergy = 0.0;                      // town J of all the fuel the engine burnt
    double efficiency = 0.0;                      // energy served / fuel energy, 0..1
    double feedWater = 0.0;                       // the engine's total feed-water counter
    int32_t unplannedOutages = 0;
    double unplannedOutageTime = 0.0; // game s
    int32_t plannedOutages = 0;
    double plannedOutageTime = 0.0; // game s
    double poweredTime = 0.0;       // game s
    double lastUpdateClock = 0.0;   // campaign clock of the last step

    // The saved form, in the archive's direction; the update clock is present from version 85.
    void Serialize(Serializer& archive);
};

} // namespace campaign
