// The antagonist, Feodor, in his compound at the edge of the town: threats, attacks on the sky with his device,
// the heat wave, and his surrender once the attack mission succeeds. Simulation thread only.
#pragma once

#include <cstdint>

#include "campaign/npc.h"

namespace campaign::wvdlc {

class Feodor final : public Npc {
public:
    enum Event : uint16_t {
        kSkyAttack = 4098, // every 3 days at midnight
        kDeviceOff = 4099,
        kHeatWave = 4100,
        kDefeat = 4101, // queued by the mayor when the attack succeeds
    };

    // Shaped like the base; the simulation must not be null.
    Feodor(int32_t id, int32_t regardQuarters, double wakeHour, double sleepHour, double moodWeight,
           GeneratorDlcSimulation* simulation);

    bool HandleEvent(NpcEvent& event, bool forced) override;
    // Keeps the regard near 0: a full loss every tick, scaled by difficulty.
    void OnTick(double gameSeconds) override;
    // defeated (from file version 81).
    void SerializeExtra(Serializer* archive) override;

    bool defeated = false;

private:
    void AttackSky();
    // Game s from now to today's midnight + 3 days.
    double UntilThirdMidnight() const;
};

} // namespace campaign::wvdlc
