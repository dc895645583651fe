// The events organiser, Tobiah: the welcome tip, the weekly concert and sporting event, the yearly New Year's
// celebration, and the residents' letters about prices, service and temperature. Simulation thread only.
#pragma once

#include <cstdint>

#include "campaign/npc.h"

namespace campaign::wvdlc {

class Tobiah final : public Npc {
public:
    enum Event : uint16_t {
        kConcert = 4097,        // tomorrow 22:00 for 10 hours, then again in 6 to 8 days
        kSportingEvent = 4098,  // tomorrow 13:00 for 8 hours, then again in 6 to 8 days
        kNewYearsEve = 4099,    // watches for the last day of the year
        kWaitForNewYear = 4100, // sleeps until the first day of the next year
        kPriceWatch = 4101,
        kServiceWatch = 4102,
        kTemperatureWatch = 4103,
    };
    static constexpr int32_t kDaysPerYear = 20;

    // Shaped like the base; the simulation must not be null.
    Tobiah(int32_t id, int32_t regardQuarters, double wakeHour, double sleepHour, double moodWeight,
           GeneratorDlcSimulation* simulation);

    bool HandleEvent(NpcEvent& event, bool forced) override;

private:
    struct TownEvent;
    void BookTownEvent(const TownEvent& town, uint16_t type);
    bool BookNewYear(bool forced);
    void WatchPrices();
    void WatchService();
    double SpeakUp(double opinion, bool heard, int32_t praiseLetter, int32_t complaintLetter);
    void WatchTemperature();
    // True with probability p (never when p is 0), drawn from the town's layout generator.
    bool RandomChance(double p);
    // 6 to 8 days, drawn from the town's layout generator.
    double NextEventDelay();
    // lerp(0.05, 1, population / 10000 clamped).
    double PopulationScale() const;
};

} // namespace campaign::wvdlc
