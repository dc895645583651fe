// The townspeople with short scripts: Qor sends the welcome letter (the difficulty choice) and the closing
// letter; the weather office warns of heat, cold and disturbances in the sky; OilyOswin, the parts dealer,
// opens his shop in stages as the town grows. The antagonist is in npc_antagonist.h. Simulation thread only.
#pragma once

#include <cstdint>

#include "campaign/npc.h"

namespace campaign::wvdlc {

class Qor final : public Npc {
public:
    static constexpr int32_t kWelcomeLetter = 3584;
    static constexpr int32_t kClosingLetter = 3585;

    // Shaped like the base; the simulation must not be null.
    Qor(int32_t id, int32_t regardQuarters, double wakeHour, double sleepHour, double moodWeight,
        GeneratorDlcSimulation* simulation);

    bool HandleEvent(NpcEvent& event, bool forced) override;
    // Keeps the regard at 1.
    void OnTick(double gameSeconds) override;
};

class WeatherOffice final : public Npc {
public:
    enum Event : uint16_t {
        kStartWatches = 4096, // waits for the first power
        kHeatWatch = 4097,
        kColdWatch = 4098,
        kSkyWatch = 4099,
    };
    static constexpr double kWatchPeriod = 600.0;      // game s
    static constexpr double kForecastAhead = 129600.0; // game s (36 hours)

    // Shaped like the base and impersonal; the simulation must not be null.
    WeatherOffice(int32_t id, int32_t regardQuarters, double wakeHour, double sleepHour, double moodWeight,
                  GeneratorDlcSimulation* simulation);

    bool HandleEvent(NpcEvent& event, bool forced) override;
    // No fields; files of version 80 gain the sky watch they lacked (see npc_save.cpp for when this runs).
    void SerializeExtra(Serializer* archive) override;

private:
    // Sends the letter now when at least `gapDays` whole days have passed since the last one.
    void WarnAtMostEvery(int32_t letterId, uint32_t gapDays);
};

class OilyOswin final : public Npc {
public:
    enum Event : uint16_t {
        kFirstStockStage = 4096, // stages 4096..4101, one a day at the earliest as the town grows
        kLastStockStage = 4101,
        kFriendshipNote = 4103,
    };

    // Shaped like the base; the simulation must not be null.
    OilyOswin(int32_t id, int32_t regardQuarters, double wakeHour, double sleepHour, double moodWeight,
              GeneratorDlcSimulation* simulation);

    bool HandleEvent(NpcEvent& event, bool forced) override;

private:
    bool OpenStockStage(uint16_t type, bool forced);
};

} // namespace campaign::wvdlc
