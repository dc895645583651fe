// The plant's retiring engineer (townsperson 2): teaches the engine through a chain of short missions while his
// controller loops run every control the player has not been handed yet, hands the controls over one at a time
// after steady running, and afterwards writes advice letters. Without training he sends the plant keys instead.
// Simulation thread only; he writes the engine's control values and access states between its own steps.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "campaign/npc.h"
#include "generator/feedback_controller.h"
#include "simulation/engine_input.h"

class Varnholt;

namespace campaign {

class Task;

namespace wvdlc {

class MrPellow : public Npc {
public:
    // Script events of his own (and those the mayor sends him).
    enum Event : uint16_t {
        kBoilerLetterLater = 4096, // the boiler letter for a townsperson who was asleep
        kHeatRepaired = 4097,      // the heat control is mended
        kThrottleRepaired = 4098,  // the throttle is mended
        kHandOverReverser = 4099,  // start of the hand-over chain
        kWaitReverserMoved = 4100, // payload: remembered reverser (float, bytes 0-3)
        kFreeReverser = 4101,      // the reverser becomes the player's
        kReverserHours = 4102,     // hourly check; payload: good hours (int32, bytes 4-7)
        kWaitWaterValveMoved = 4103,
        kFreeWaterValve = 4104,
        kWaterHours = 4105,
        kWaitHeatMoved = 4106,
        kFreeHeat = 4107,
        kFinalHours = 4108,
        kTrainingAccepted = 4110, // from the mayor
        kTrainingRefused = 4111,  // from the mayor: refused or never offered
        kUpgradeAdvice = 4112,
        kSedimentAdvice = 4114,
        kImpurityAdvice = 4115,
        kThrottleHabit = 4116,
        kThrottleHabitConfirm = 4117,
        kHeatWave = 4118, // from the events organiser
    };

    static constexpr double kInitialPressureTarget = 689475.4789509579; // Pa above ambient (100 psi)
    static constexpr double kInitialTemperatureTarget = 403.15;         // K

    // Shaped like Npc's; the controller is set up with the simulation's engine and generator (none in tests
    // without a simulation).
    MrPellow(int32_t id, int32_t regardQuarters, double wakeHour, double sleepHour, double moodWeight,
             GeneratorDlcSimulation* simulation);

    // The level of an upgradable part he recommends for a town of this many residents (0 for parts he never
    // advises on).
    static int32_t RecommendedLevel(int32_t part, double population);

    void Update64(double realSeconds) override;
    void OnTick(double gameSeconds) override;
    bool HandleEvent(NpcEvent& event, bool forced) override;
    void SerializeExtra(Serializer* archive) override;

    bool burnerFaultSeen = false;   // the heat control was last seen out of order
    bool throttleFaultSeen = false; // the throttle was last seen out of order
    FeedbackController controller;
    double reverserHold = 0.0; // s before the engine-speed loop may take the reverser
    bool reverserHoldArmed = false;
    double forecastTimer = 0.0; // reserved, kept in the save format
    bool forecastTimerArmed = false;
    double demandPeak = 0.0; // reserved, kept in the save format
    double pressureTarget = kInitialPressureTarget;
    double temperatureTarget = kInitialTemperatureTarget;
    double levelTarget = 0.0; // m³ of boiler fill the water loop holds

private:
    Varnholt* Engine() const; // null without a simulation or engine
    double Setting(ControlSlot slot) const;
    void SetAccess(ControlSlot slot, int32_t access);
    void StartMission(int32_t tag, std::vector<std::unique_ptr<Task>> tasks);
    void StartReadyToStartMission();
    bool HandleSystemEvent(NpcEvent& event, bool forced);
    bool HandleHandOver(NpcEvent& event, bool forced);
    bool HandleAdvice(NpcEvent& event, bool forced);
    void ReactToMissionCompleted(int32_t tag);
    void ReactToLetterDelivered(int32_t letterId);
    void HandOverEverything(); // the keys: every control and the gear sticks become the player's
    // An hourly check: counts a good hour in the payload, or restarts the count; false while more are needed.
    bool CountGoodHour(NpcEvent& event, bool good, int32_t needed);
    bool SendUpgradeAdvice(); // true when a letter was sent
    bool ThrottleHalfOpen() const;
    void MoveMarkers(double dt);
    void WriteControls();
};

} // namespace wvdlc

} // namespace campaign
