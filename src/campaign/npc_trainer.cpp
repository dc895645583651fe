// The training assistant's story: the training missions, the hand-over of the controls after steady running, the
// plant keys for a player without training, and saving his fields. The advice letters are in
// npc_trainer_advice.cpp, his work at the engine in npc_trainer_controls.cpp.
#include "campaign/npc_trainer.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "app/serializer.h"
#include "campaign/campaign_progress.h"
#include "campaign/generator_dlc_simulation.h"
#include "campaign/mission.h"
#include "campaign/task_engine_access.h"
#include "campaign/tasks_engine.h"
#include "campaign/tasks_town.h"

namespace campaign::wvdlc {

namespace {

constexpr double kOnePsi = 6894.754789509579;   // Pa
constexpr double kMovedBy = 0.005;              // a control counts as moved (or there) within this
constexpr double kReverserNeutralMargin = 0.01; // the reverser counts as neutral within this
constexpr double kHour = 3600.0;                // s, the period of the hourly checks
constexpr double kSettleDelay = 300.0;          // s between the player's first move and the hand-over
constexpr int32_t kReverserGoodHours = 13;      // powered hours before the water is handed over
constexpr int32_t kWaterGoodHours = 17;         // powered hours at the right level before the heat
constexpr int32_t kFinalGoodHours = 25;         // powered hours before the brake and safety valve
constexpr double kWaterHigh = 1.2e-5;           // m³ of fill that draws the "too full" letter
constexpr double kWaterLow = 8e-6;              // m³ of fill that draws the "too low" letter
constexpr double kWornSeal = 0.5;               // piston seal health that ends the last check at once
// The float fills bytes 0 to 3 and the counter bytes 4 to 7, so they do not overlap.
// Npc::Serialize stores the payload byte for byte, so moving either offset would misread waits in
// existing saves.
constexpr size_t kRememberedValue = 0;          // payload offset of a remembered control value (float)
constexpr size_t kGoodHours = 4;                // payload offset of the good-hour counter (int32)

// Missions he hands out.
enum MissionTag : int32_t {
    kFillBoiler = 3,
    kCloseWater = 4,
    kEqualize = 5,
    kTopUp = 6,
    kReadyToStart = 7,
    kHeatUp = 8,
    kStartEngine = 9,
    kGenerator = 13,
    kCollectKeys = 1036,
    kFirstPower = 17,
};
constexpr int32_t kTrainingBuildMission = 1033; // the mayor's building mission during training
constexpr int32_t kDeviceTestMission = 1031;    // the mayor's tests of The Device

bool Near(double value, double target, double margin) {
    return std::abs(value - target) <= margin;
}

// The payload is raw bytes, so the value is copied out with memcpy rather than read through a cast
// pointer, which could break alignment and aliasing rules.
float RememberedValue(const NpcEvent& event) {
    float value = 0.0f;
    std::memcpy(&value, event.payload.data() + kRememberedValue, sizeof(value));
    return value;
}

// Callers pass the result of PushEvent straight in, so null is accepted and ignored. Rounding to
// float shifts a setting such as 0.3 by about 1e-8, far below the 0.005 that counts as a move.
void Remember(NpcEvent* event, double value) {
    if (event != nullptr) {
        const float stored = static_cast<float>(value);
        std::memcpy(event->payload.data() + kRememberedValue, &stored, sizeof(stored));
    }
}

} // namespace

MrPellow::MrPellow(int32_t id, int32_t regardQuarters, double wakeHour, double sleepHour, double moodWeight,
                   GeneratorDlcSimulation* simulation)
    : Npc(id, regardQuarters, wakeHour, sleepHour, moodWeight, simulation) {
    controller.Setup(simulation != nullptr ? simulation->engine : nullptr,
                     simulation != nullptr ? &simulation->generator : nullptr, FeedbackController::kSamplesPerUpdate);
}

Varnholt* MrPellow::Engine() const {
    return simulation != nullptr ? simulation->engine : nullptr;
}

void MrPellow::SetAccess(ControlSlot slot, int32_t access) {
    if (Varnholt* engine = Engine()) {
        SetControlAccess(*engine, slot, access);
    }
}

// Without an engine this reads 0, the same as a shut water valve, so code that goes on to write a
// setting has to check the engine itself.
double MrPellow::Setting(ControlSlot slot) const {
    const Varnholt* engine = Engine();
    return engine != nullptr ? ControlSetting(*engine, slot) : 0.0;
}

// The list may be empty: the mission is still added, because the next step of the story hangs on
// its completion event. Ownership of the tasks passes to the mission; with no progress object they
// are destroyed on return.
void MrPellow::StartMission(int32_t tag, std::vector<std::unique_ptr<Task>> tasks) {
    CampaignProgress* progress = Progress();
    if (progress == nullptr) {
        return;
    }
    auto mission = std::make_unique<Mission>(tag);
    for (std::unique_ptr<Task>& task : tasks) {
        mission->AddTask(std::move(task));
    }
    progress->AddMission(std::move(mission));
}

// Events are routed by number alone, so the hand-over types must stay contiguous from
// kHandOverReverser to kFinalHours; a type outside that block would land in HandleAdvice. True
// finishes an event and false keeps it queued.
bool MrPellow::HandleEvent(NpcEvent& event, bool forced) {
    if (event.type < kFirstScriptEvent) {
        return HandleSystemEvent(event, forced);
    }
    if (event.type >= kHandOverReverser && event.type <= kFinalHours) {
        return HandleHandOver(event, forced);
    }
    return HandleAdvice(event, forced);
}

bool MrPellow::HandleSystemEvent(NpcEvent& event, bool forced) {
    switch (event.type) {
    case kBoilerBroken:
        // Awake, he answers at once, though not with a second letter on the same day. Asleep, the
        // loss of regard is doubled and the letter is left to kBoilerLetterLater: from 0.6 the
        // regard falls to 0.5 or to 0.4.
        if (IsAwake()) {
            AdjustRelationship(-0.1);
            if (DaysSinceLetter(1032) != 0) {
                SendLetterNow(1032, 0, 0);
            }
        } else {
            AdjustRelationship(-0.2);
            PushEvent(kBoilerLetterLater, 0.0);
        }
        return true;
    case kMissionStarted:
        if (event.Tag() == kTrainingBuildMission && simulation != nullptr && simulation->assistanceFlag != 0) {
            // The event stays queued until letter 1059, which the last hand-over stage sends, is
            // old enough; a forced run does not wait.
            if (!LetterOlderThan(1059, 1) && !forced) {
                return false;
            }
            SendLetter(86400.0, 1054, 0, 0);
        }
        return true;
    case kMissionCompleted:
        ReactToMissionCompleted(event.Tag());
        return true;
    case kLetterDelivered:
        ReactToLetterDelivered(event.LetterId());
        return true;
    case kLetterAnswered:
        // The answer itself is not looked at: whichever button is chosen, all the controls are
        // handed over.
        if (event.LetterId() == 1045) {
            HandOverEverything();
        }
        return true;
    case kResumed:
        // Npc::Serialize queues kResumed after a load when it is absent, and the line after the
        // loop repeats it every six hours, so a missing advice timer is restored either way.
        for (uint16_t timer : {kUpgradeAdvice, kSedimentAdvice, kImpurityAdvice, kThrottleHabit}) {
            PushEventUnique(timer, 0.0);
        }
        PushEvent(kResumed, 21600.0);
        return true;
    default:
        return true;
    }
}

// Training alternates between the two React methods: a completed mission leads to another mission
// or a letter, and that letter's delivery starts the next mission. From kFillBoiler the path is 4,
// 5, letter 1025, 6, 7, letter 1026, 8, letter 1027, 9, letter 1028 and 13. Removing one link
// stops everything after it.
void MrPellow::ReactToMissionCompleted(int32_t tag) {
    switch (tag) {
    case kFillBoiler: {
        std::vector<std::unique_ptr<Task>> tasks;
        // A valve at 0.003 is close enough: it is set to exactly 0 and the mission starts without
        // a task. At 0.02 the player is asked to close it.
        if (Varnholt* engine = Engine(); engine != nullptr && Near(Setting(kSlotWater), 0.0, kMovedBy)) {
            SetControlSetting(*engine, kSlotWater, 0.0);
        } else {
            tasks.push_back(std::make_unique<CloseWaterValveTask>());
        }
        StartMission(kCloseWater, std::move(tasks));
        break;
    }
    case kCloseWater: {
        std::vector<std::unique_ptr<Task>> tasks;
        const Varnholt* engine = Engine();
        // Equalising is asked for only when the boiler is more than 1 psi above its surroundings:
        // with 101325 Pa outside, from just over 108220 Pa.
        if (engine != nullptr && BoilerGasPressure(*engine) > AmbientPressure(*engine) + kOnePsi) {
            tasks.push_back(std::make_unique<EqualizePressureTask>());
        }
        StartMission(kEqualize, std::move(tasks));
        break;
    }
    case kEqualize:
        AdjustRelationship(0.05);
        SendLetter(900.0, 1025, 0, 0);
        break;
    case kTopUp:
        StartReadyToStartMission();
        break;
    case kReadyToStart:
        // The throttle was closed when the mission ended; opened again since, the player is asked once more.
        if (Near(Setting(kSlotThrottle), 1.0, kMovedBy)) {
            AdjustRelationship(0.05);
            SendLetter(900.0, 1026, 0, 0);
        } else {
            StartReadyToStartMission();
        }
        break;
    case kHeatUp:
        AdjustRelationship(0.05);
        SendLetter(900.0, 1027, 0, 0);
        break;
    case kStartEngine:
        AdjustRelationship(0.05);
        SendLetter(900.0, 1028, 0, 0);
        break;
    case kGenerator:
        SendLetter(1800.0, 1061, 0, 0);
        // Four hours after the generator mission the hand-over begins; from here the chain runs on
        // queued events instead of missions.
        PushEvent(kHandOverReverser, 14400.0);
        break;
    case kDeviceTestMission:
        AdjustRelationship(0.5);
        break;
    default:
        break;
    }
}

// Drain, throttle and reverser where the engine needs them before it is heated; a control already there is set
// exactly and gets no task.
void MrPellow::StartReadyToStartMission() {
    std::vector<std::unique_ptr<Task>> tasks;
    Varnholt* engine = Engine();
    // The setting is written only when it is already within the margin, so the player sees no
    // jump: a throttle at 0.997 becomes 1, its closed position, while 0.99 gets a task. A task
    // that is not needed is destroyed when the call returns.
    const auto need = [&](ControlSlot slot, double target, double margin, std::unique_ptr<Task> task) {
        if (engine != nullptr && Near(ControlSetting(*engine, slot), target, margin)) {
            SetControlSetting(*engine, slot, target);
        } else {
            tasks.push_back(std::move(task));
        }
    };
    need(kSlotDrain, 0.0, kMovedBy, std::make_unique<CloseDrainValveTask>());
    need(kSlotThrottle, 1.0, kMovedBy, std::make_unique<CloseThrottleValveTask>());
    need(kSlotReverser, 0.0, kReverserNeutralMargin, std::make_unique<SetReverserNeutralTask>());
    StartMission(kReadyToStart, std::move(tasks));
}

// Controls are unlocked on delivery, not on sending, and before the mission that uses them is
// added, so the player has the letter and the access by the time a task asks for them.
void MrPellow::ReactToLetterDelivered(int32_t letterId) {
    std::vector<std::unique_ptr<Task>> tasks;
    switch (letterId) {
    case 1024:
        SetAccess(kSlotPrvSetPoint, 4);
        tasks.push_back(std::make_unique<FillSteamEngine40ccTask>());
        StartMission(kFillBoiler, std::move(tasks));
        break;
    case 1025:
        tasks.push_back(std::make_unique<FillSteamEngine10ccTask>());
        StartMission(kTopUp, std::move(tasks));
        break;
    case 1026:
        tasks.push_back(std::make_unique<SetHeatTask>());
        tasks.push_back(std::make_unique<Reach100CTask>());
        StartMission(kHeatUp, std::move(tasks));
        break;
    case 1027:
        for (ControlSlot slot :
             {kSlotHeat, kSlotWater, kSlotPrvSetPoint, kSlotBrake, kSlotReverser, kSlotThrottle,
              kSlotBoilerPressureGauge, kSlotWaterTemperatureGauge, kSlotWaterLevelGauge, kSlotEngineSpeedGauge}) {
            SetAccess(slot, 4);
        }
        // The whistle goes straight to free access, whereas the controls in the loop are released
        // one after another by the hand-over stages.
        SetAccess(kSlotWhistle, kAccessFree);
        tasks.push_back(std::make_unique<StartTheSteamEngineTask>());
        StartMission(kStartEngine, std::move(tasks));
        break;
    case 1028:
        if (simulation != nullptr) {
            // Gear access is kept on the simulation rather than in a control slot, so SetAccess
            // cannot reach it and it has to be opened separately.
            simulation->gearAccess = kAccessFree;
        }
        tasks.push_back(std::make_unique<ShiftToSixthGearTask>());
        tasks.push_back(std::make_unique<StartTheGeneratorTask>());
        StartMission(kGenerator, std::move(tasks));
        break;
    case 1045:
        tasks.push_back(std::make_unique<CollectKeysTask>());
        StartMission(kCollectKeys, std::move(tasks));
        break;
    default:
        break;
    }
}

// The flow marker is never locked by the campaign, so it is left as it is.
void MrPellow::HandOverEverything() {
    for (int slot = 0; slot < kControlSlotCount; ++slot) {
        if (slot != kSlotWaterInletFlowGauge) {
            SetAccess(static_cast<ControlSlot>(slot), kAccessFree);
        }
    }
    if (simulation != nullptr) {
        simulation->gearAccess = kAccessFree;
    }
    std::vector<std::unique_ptr<Task>> tasks;
    tasks.push_back(std::make_unique<StartTheGeneratorTask>());
    // The task is the same as in kGenerator, but the tag differs on purpose of the chain:
    // completing 17 falls to the default case of ReactToMissionCompleted, so controls that are
    // already free are not handed over again stage by stage.
    StartMission(kFirstPower, std::move(tasks));
}

// Hours must be consecutive, as one bad check sets the count back to 0: with 13 needed, twelve
// good hours and one without power start over. The count travels in the event's payload and is
// therefore saved with the queue. On false the caller must also return false, or the event is
// finished and the count is lost.
bool MrPellow::CountGoodHour(NpcEvent& event, bool good, int32_t needed) {
    const int32_t hours = good ? event.Int32At(kGoodHours) + 1 : 0;
    event.SetInt32At(kGoodHours, hours);
    if (hours >= needed) {
        return true;
    }
    event.delay = kHour; // deferred: the check comes back in an hour
    return false;
}

bool MrPellow::HandleHandOver(NpcEvent& event, bool forced) {
    const bool powered = simulation != nullptr && simulation->IsPowered();
    switch (event.type) {
    case kHandOverReverser:
        SendLetterNow(1031, 0, 0);
        SetAccess(kSlotEngineSpeedGauge, kAccessFree);
        SetAccess(kSlotThrottle, kAccessFree);
        SetAccess(kSlotReverser, kAccessHighlighted);
        // The present setting is stored with the wait event, so a move in either direction counts,
        // wherever the reverser stood.
        Remember(PushEvent(kWaitReverserMoved, 0.0), Setting(kSlotReverser));
        return true;
    case kWaitReverserMoved:
    case kWaitWaterValveMoved:
    case kWaitHeatMoved: {
        const ControlSlot slot = event.type == kWaitReverserMoved     ? kSlotReverser
                                 : event.type == kWaitWaterValveMoved ? kSlotWater
                                                                      : kSlotHeat;
        // Stored at 0.30, a control now at 0.304 counts as untouched and one at 0.31 as moved.
        // Only the position at the time of the check matters, so a control moved and put back goes
        // unnoticed.
        if (!forced && Near(Setting(slot), RememberedValue(event), kMovedBy)) {
            return false; // the player has not taken it yet
        }
        // The release event is taken as type + 1, so in the enum each wait must stand directly
        // before its own release, as kWaitHeatMoved before kFreeHeat. Inserting a type between
        // them would break the chain.
        PushEvent(static_cast<uint16_t>(event.type + 1), kSettleDelay);
        return true;
    }
    case kFreeReverser:
        SetAccess(kSlotReverser, kAccessFree);
        PushEvent(kReverserHours, kHour);
        return true;
    case kReverserHours:
        if (!forced) {
            // The reminder needs more than one whole day since the last, while the power check
            // itself runs hourly.
            if (!powered && DaysSinceLetter(1039) > 1) {
                SendLetter(600.0, 1039, 0, 0);
            }
            if (!CountGoodHour(event, powered, kReverserGoodHours)) {
                return false;
            }
        }
        SendLetterNow(1040, 0, 0);
        for (ControlSlot slot : {kSlotDrain, kSlotWaterLevelGauge, kSlotWaterInletFlowGauge}) {
            SetAccess(slot, kAccessFree);
        }
        SetAccess(kSlotWater, kAccessHighlighted);
        Remember(PushEvent(kWaitWaterValveMoved, 0.0), Setting(kSlotWater));
        return true;
    case kFreeWaterValve:
        SetAccess(kSlotWater, kAccessFree);
        // With no delay the first check comes at once, so 17 good checks take at least 16 hours;
        // the reverser's 13 begin after an hour and take at least 13.
        PushEvent(kWaterHours, 0.0);
        return true;
    case kWaterHours:
        if (!forced) {
            const Varnholt* engine = Engine();
            const double fill = engine != nullptr ? engine->BoilerFillVolume() : 0.0;
            // The right level runs from 8 to 12 cm³, limits included: 1.3e-5 m³ draws 1062 and
            // 7e-6 draws 1063. Either one also resets the count, even with the power on. Without
            // an engine the fill is 0 and reads as too low.
            const int32_t complaint = fill > kWaterHigh ? 1062 : (fill < kWaterLow ? 1063 : 0);
            if (complaint != 0 && DaysSinceLetter(complaint) > 1) {
                SendLetter(600.0, complaint, 0, 0);
            }
            if (!CountGoodHour(event, powered && complaint == 0, kWaterGoodHours)) {
                return false;
            }
        }
        SendLetter(43200.0, 1029, 0, 0);
        SendLetterNow(1041, 0, 0);
        SetAccess(kSlotHeat, kAccessHighlighted);
        for (ControlSlot slot : {kSlotHeatOffset, kSlotWaterTemperatureGauge, kSlotBoilerPressureGauge}) {
            SetAccess(slot, kAccessFree);
        }
        Remember(PushEvent(kWaitHeatMoved, 0.0), Setting(kSlotHeat));
        return true;
    case kFreeHeat:
        SetAccess(kSlotHeat, kAccessFree);
        // The first final check comes after a day and the 25th at least 24 hours later, so a
        // steady run ends 48 hours after this point, six hours before letter 1058 is due.
        PushEvent(kFinalHours, 86400.0);
        SendLetter(194400.0, 1058, 0, 0);
        if (simulation != nullptr) {
            simulation->trainingActive = 0; // the training mission is complete
        }
        return true;
    case kFinalHours:
        if (!forced) {
            const Varnholt* engine = Engine();
            const bool wornSeal = engine != nullptr && engine->pistonSealCondition < kWornSeal;
            // The seal is tested first, so a worn one skips the counting entirely: at 0.4 the
            // stage ends at this check, however few good hours there are, while exactly 0.5 still
            // has to count.
            if (!wornSeal && !CountGoodHour(event, powered, kFinalGoodHours)) {
                return false;
            }
        }
        SendLetterNow(1042, 0, 0);
        SendLetter(86400.0, 1059, 0, 0);
        for (ControlSlot slot : {kSlotBrake, kSlotPrvSetPoint, kSlotBrakeStop}) {
            SetAccess(slot, kAccessFree);
        }
        return true;
    default:
        return true;
    }
}

// Works on copies so that a failed load leaves the script as it was.
void MrPellow::SerializeExtra(Serializer* archive) {
    FeedbackController savedController = controller;
    bool savedBurnerFault = burnerFaultSeen;
    double savedHold = reverserHold;
    bool savedHoldArmed = reverserHoldArmed;
    double savedForecast = forecastTimer;
    bool savedForecastArmed = forecastTimerArmed;
    double savedPeak = demandPeak;

    // The calls below define the file layout and serve reading and writing alike, so their order
    // and types must stay the same for existing saves to load.
    savedController.Serialize(*archive);
    archive->SerializeBool(savedBurnerFault);
    archive->SerializeDouble(savedHold, 0.0, 0.0, DBL_MAX);
    archive->SerializeBool(savedHoldArmed);
    archive->SerializeDouble(savedForecast, 0.0, 0.0, DBL_MAX);
    archive->SerializeBool(savedForecastArmed);
    archive->SerializeDouble(savedPeak, 0.0, -DBL_MAX, DBL_MAX);

    // Writing has nothing to take over. After a failed read the members stay untouched here, and
    // Npc::Serialize, which checks the same flag on return, restores the regard, queue and
    // letters.
    if (archive->IsWriting() || archive->HasFailed()) {
        return;
    }
    controller = savedController;
    burnerFaultSeen = savedBurnerFault;
    reverserHold = savedHold;
    reverserHoldArmed = savedHoldArmed;
    forecastTimer = savedForecast;
    forecastTimerArmed = savedForecastArmed;
    demandPeak = savedPeak;
}

} // namespace campaign::wvdlc
