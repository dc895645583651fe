// The mayor, Oberic: the campaign's main story from the ruined plant through repairs, training, the town's
// growth and border expansions to the fight against the antagonist, plus the wake-up calls, the demand, debt and
// price watches. Simulation thread only.
#pragma once

#include <cstdint>

#include "campaign/npc.h"

namespace campaign::wvdlc {

class Oberic final : public Npc {
public:
    // The mayor's own timers.
    enum Event : uint16_t {
        kStartFunding = 4096,    // mission 1 and the funding letter
        kBoilerNotice = 4097,    // a boiler broke while he slept
        kDebtFollowUp = 4098,    // daily reminders while the town is in debt after the service mission
        kFirstExpansion = 4099,  // the border opens to radius 1
        kBuildingOffer = 4100,   // the city view is handed over (170 residents)
        kSecondExpansion = 4101, // radius 2
        kThirdExpansion = 4102,  // radius 3
        kFourthExpansion = 4103, // radius 4
        kHotWaterTip = 4104,     // first hot water
        kPowerRestored = 4105,   // first power to the town
        kWakeUpCall = 4106,      // about weekly: whistle at 05:00
        kDebtWatch = 4107,       // funds below -5000
        kDemandWarning = 4108,   // demand a day ahead above 200 kW
        kDeviceTest = 4109,      // "The Device" mission
        kSkyWatch = 4110,        // the antagonist's device seen over the town
        kHeatWaveBegun = 4111,   // from the antagonist
        kAttackCheck = 4112,     // every 4 game hours
        kEconomicsTip = 4113,    // debt while the town is unhappy about prices
    };
    // Events this script hands to the assistant and the antagonist.
    static constexpr uint16_t kAssistantTrainingAccepted = 4110;
    static constexpr uint16_t kAssistantTrainingSkipped = 4111;
    static constexpr uint16_t kAssistantHeatWave = 4118;
    static constexpr uint16_t kAntagonistDefeated = 4101;

    static constexpr double kOfferAnswerSeconds = 18000.0; // game s the training offer waits for an answer
    static constexpr double kAttackPopulation = 8800.0;    // residents before the attack is offered
    static constexpr int32_t kMaxDeviceSuccesses = 10;

    // Shaped like the base; the simulation must not be null (the script reads the town, engine and story).
    Oberic(int32_t id, int32_t regardQuarters, double wakeHour, double sleepHour, double moodWeight,
           GeneratorDlcSimulation* simulation);

    bool HandleEvent(NpcEvent& event, bool forced) override;
    // deviceSuccesses (from file version 87), then attackAttempts (from 89).
    void SerializeExtra(Serializer* archive) override;

    int32_t deviceSuccesses = 0; // successful tests of The Device, 0..10
    int32_t attackAttempts = 0;  // failed attacks

private:
    bool OnLetterDelivered(const NpcEvent& event, bool forced);
    bool OnMissionCompleted(int32_t tag, bool forced);
    void OnMissionFailed(int32_t tag);
    bool OnTimer(NpcEvent& event, bool forced);
    bool ResolveTrainingOffer(const NpcEvent& event, bool forced);
    void BookWakeUpCall();
    void FollowUpDebt();
    void CheckDemand();
    void BookDeviceTest();
    void CheckAttack();
    double Funds() const;
    void TellAssistant(uint16_t type);
};

} // namespace campaign::wvdlc
