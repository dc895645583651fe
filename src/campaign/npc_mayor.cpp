// The mayor's script: reactions to the story's system events, the letters he delivers, the missions that end, and
// his own timers. Simulation thread only.
//
// Sections: events | letters delivered | missions ended | timers | saving
#include "campaign/npc_mayor.h"

#include <algorithm>

#include "app/serializer.h"
#include "campaign/npc_script_support.h"
#include "campaign/task_catalogue.h"
#include "campaign/task_engine_access.h"
#include "campaign/tasks_events.h"
#include "simulation/varnholt.h"

namespace campaign::wvdlc {

namespace {

using Sim = GeneratorDlcSimulation;

// Task types the mayor's missions hold (the catalogue's numbers).
enum : int32_t {
    kCollectInitialFunding = 2,
    kRebuildPowerlines = 3,
    kRepairPowerlines = 4,
    kRepairEngine = 5,
    kMaintainService = 11,
    kClearDebt = 13,
    kMilestone150 = 14,
    kMilestone800 = 15,
    kMilestone3000 = 16,
    kMilestone7000 = 17,
    kBuildBuilding = 33,
    kEnergySuppression = 34,
    kResetPrice = 35,
    kRaisePrice = 36,
    kMilestone9000 = 38,
    kCompleteTraining = 40,
};

constexpr double kPremiumUnit = kMinPricePerJoule;          // $/J per unit of the premium control
// This equals 0.0001 $/kWh: 2.78e-11 $/J times 3.6e6 J per kWh.
constexpr double kPremiumThreshold = 2.777777777777778e-11; // $/J
constexpr double kHotWater = 308.15;                        // K
constexpr double kDemandLimit = 200000.0;                   // W a day ahead
// Compared with the signed balance, so exactly -5000 does not yet trigger the warning letter.
constexpr double kDebtWatchLimit = -5000.0;                 // $
// Compared with the negated balance, so it is a positive amount; a debt of exactly 200 still
// counts as forgiven.
constexpr double kForgivenDebt = 200.0;                     // $
constexpr double kBuildingPopulation = 170.0;               // residents
constexpr double kWakeUpHour = 18000.0;                     // game s after midnight (05:00)
constexpr double kDeviceDuration = 43200.0;                 // game s
constexpr double kAttackDuration = 172800.0;                // game s
// Response kinds for the last argument of SendLetter: the first goes with the training offer
// (528), the second with the attack question (544 and 546).
constexpr int32_t kResponseAcceptReject = 1;
constexpr int32_t kResponseReady = 4;

// The mayor's timers that wait until he is awake; the others run at any hour.
bool WaitsForDaytime(uint16_t type) {
    switch (type) {
    case Oberic::kStartFunding:
    case Oberic::kHotWaterTip:
    case Oberic::kPowerRestored:
    case Oberic::kHeatWaveBegun:
    case Oberic::kAttackCheck:
        return false;
    default:
        // The range test relies on the timer numbers running without gaps from kStartFunding to
        // kEconomicsTip. A timer numbered after kEconomicsTip would run at night unless this bound
        // moves with it.
        return type >= Oberic::kStartFunding && type <= Oberic::kEconomicsTip;
    }
}

} // namespace

Oberic::Oberic(int32_t id, int32_t regardQuarters, double wakeHour, double sleepHour, double moodWeight,
               GeneratorDlcSimulation* simulation)
    : Npc(id, regardQuarters, wakeHour, sleepHour, moodWeight, simulation) {}

// Signed: a negative result is debt. The debt checks negate it, so a balance of -350 becomes a
// debt of 350.
double Oberic::Funds() const {
    return simulation->city.state.balance;
}

// The type must be one of the kAssistant... numbers. They overlap the mayor's own timers (4110 is
// also kSkyWatch, 4111 also kHeatWaveBegun), so the queue an event goes into decides what it
// means.
void Oberic::TellAssistant(uint16_t type) {
    PushEventFor(*simulation, Sim::kMrPellow, type, 0.0);
}

// ---------------------------------------------------------------------------------------------------------------
// Events
// ---------------------------------------------------------------------------------------------------------------

bool Oberic::HandleEvent(NpcEvent& event, bool forced) {
    // Returning false keeps the event waiting, to be offered again later; returning true consumes
    // it. A periodic timer therefore pushes its successor before returning true.
    switch (event.type) {
    case kCampaignStarted:
        // Both are due at once but refuse to finish until their condition holds, so they act as
        // one-time watches for the first hot water and the first power.
        PushEventUnique(kHotWaterTip, 0.0);
        PushEventUnique(kPowerRestored, 0.0);
        return true;
    case kResumed:
        // kResumed comes round every six hours, so these watches are pushed uniquely; plain pushes
        // would pile up parallel chains that each reschedule themselves.
        PushEventUnique(kSkyWatch, 0.0);
        PushEventUnique(kAttackCheck, 0.0);
        PushEventUnique(kEconomicsTip, 0.0);
        // Sets the same two flags as the completion of mission 2, so a game resumed after that
        // point ends up in the same state.
        if (Progress()->HasFinishedMission(2, true)) {
            simulation->storyFlagB = 0;
            simulation->storyFlagC = 1;
        }
        PushEvent(kResumed, 21600.0);
        return true;
    case kBoilerBroken:
        // A breakdown during his sleep costs less regard and leaves the letter to the
        // kBoilerNotice timer, which itself waits until he is awake. While he is awake the letter
        // goes out directly, but no longer once mission 12 is finished.
        if (!IsAwake()) {
            PushEvent(kBoilerNotice, 7200.0);
            AdjustRelationship(-0.1);
        } else if (!Progress()->HasFinishedMission(12, true)) {
            SendLetter(7200.0, 514, 0, 0);
            AdjustRelationship(-0.15);
        }
        return true;
    case kLetterDelivered:
        return OnLetterDelivered(event, forced);
    case kLetterAnswered:
        // These two letters ask whether the player is READY. The attack starts at the moment of
        // the answer, not at a later midnight, and lasts 48 hours.
        if (event.LetterId() == 544 || event.LetterId() == 546) {
            auto attack = std::make_unique<KeepTheAttackPoweredTask>();
            attack->start = simulation->city.state.clock;
            attack->duration = kAttackDuration;
            AddStoryMission(*simulation, 1032, std::move(attack));
        }
        return true;
    case kMissionCompleted:
        return OnMissionCompleted(event.Tag(), forced);
    case kMissionFailed:
        OnMissionFailed(event.Tag());
        return true;
    default:
        // Shared event types without a case above are consumed with no effect; the script's own
        // numbers go on to the timers.
        return event.type >= kFirstScriptEvent ? OnTimer(event, forced) : true;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Letters delivered
// ---------------------------------------------------------------------------------------------------------------

bool Oberic::OnLetterDelivered(const NpcEvent& event, bool forced) {
    // Most story missions start here, when the letter arrives, and not when it is sent. Mission 1,
    // for example, ends by sending 513 with a 900 s delay, and mission 2 begins on its delivery.
    switch (event.LetterId()) {
    case 513:
        AddStoryMission(*simulation, 2, CreateTask(kRebuildPowerlines), CreateTask(kRepairPowerlines),
                        CreateTask(kRepairEngine));
        // Raised at the two easiest levels while the repairs run; completing mission 2 clears it
        // again.
        simulation->storyFlagB = simulation->difficulty < 2 ? 1 : 0;
        return true;
    case 528:
        return ResolveTrainingOffer(event, forced);
    case 529:
    case 556:
        // While the training runs, the service mission is held back; letter 557 makes up for it
        // afterwards.
        if (simulation->trainingActive == 0) {
            AddStoryMission(*simulation, 10, CreateTask(kMaintainService));
        }
        return true;
    case 557:
        // The letter after the training asks for the day of steady service; the service mission is added here
        // unless an earlier letter already started one (the power may have come back before the training).
        if (simulation->trainingActive == 0 && !Progress()->IsMissionRunningOrSucceeded(10)) {
            AddStoryMission(*simulation, 10, CreateTask(kMaintainService));
        }
        return true;
    case 515:
        AddStoryMission(*simulation, 14, CreateTask(kClearDebt));
        // Letters 515 and 516 are the two outcomes of the service mission. Both lift the
        // suspension, so the town's mood starts to count whether or not there is debt.
        simulation->city.state.moodSuspended = false;
        return true;
    case 516:
        AddStoryMission(*simulation, 11);
        simulation->city.state.moodSuspended = false;
        return true;
    case 520:
        AddStoryMission(*simulation, 12, CreateTask(kMilestone150));
        // Starts the debt watch, which from here on reschedules itself on each run.
        PushEvent(kDebtWatch, 0.0);
        return true;
    case 524:
        AddStoryMission(*simulation, 257, CreateTask(kMilestone800));
        return true;
    case 526:
        AddStoryMission(*simulation, 513, CreateTask(kMilestone3000));
        return true;
    case 527:
        AddStoryMission(*simulation, 769, CreateTask(kMilestone7000));
        return true;
    case 548:
        simulation->storyFlag = 1;
        return true;
    case 536:
        AddStoryMission(*simulation, 1034, CreateTask(kEnergySuppression), CreateTask(kRaisePrice));
        return true;
    case 549:
        // Converts the price control's steps to $/J before comparing. A player who has already
        // lowered the premium by the time the letter arrives gets no mission to reset it.
        if (simulation->channel.CurrentInput().pricePremium * kPremiumUnit > kPremiumThreshold) {
            AddStoryMission(*simulation, 1035, CreateTask(kResetPrice));
        }
        return true;
    case 552:
    case 553:
        AddStoryMission(*simulation, 1037, CreateTask(kMilestone9000));
        return true;
    default:
        return true;
    }
}

// The player has five game hours to answer the offer; no answer counts as ACCEPT and closes the letter.
bool Oberic::ResolveTrainingOffer(const NpcEvent& event, bool forced) {
    Letter* offer = Progress()->GetLetter(event.Sequence());
    if (offer != nullptr && offer->Id() != event.LetterId()) {
        offer = nullptr; // the sequence number has since passed to a newer letter
    }
    // The delay keeps falling below zero while the event waits, so it measures the time since
    // delivery: at -17999 s an open offer still waits, at -18001 s it is settled. A forced call
    // settles it at once.
    if (!forced && offer != nullptr && offer->IsAwaiting() && event.delay >= -kOfferAnswerSeconds) {
        return false;
    }
    // Only a nonzero answer on a letter that still exists is a refusal; a missing letter falls
    // through to acceptance.
    const bool rejected = offer != nullptr && offer->Answer() != 0;
    if (offer != nullptr) {
        // Closed in both outcomes, so a reply cannot come in after the offer has been settled.
        offer->SetAwaiting(false);
    }
    if (rejected) {
        simulation->assistanceFlag = 0;
        TellAssistant(kAssistantTrainingSkipped);
        return true;
    }
    TellAssistant(kAssistantTrainingAccepted);
    // This flag later decides whether the hot water letter, the building mission and the demand
    // warning reach the player.
    simulation->assistanceFlag = 1;
    // While this is set, letters 529 and 556 start no service mission, and the letter for restored
    // power goes out as 556 instead of 529.
    simulation->trainingActive = 1;
    AddStoryMission(*simulation, 16, CreateTask(kCompleteTraining));
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Missions ended
// ---------------------------------------------------------------------------------------------------------------

bool Oberic::OnMissionCompleted(int32_t tag, bool forced) {
    // Cases that test this return before changing regard or sending a letter. Testing it later
    // would repeat those effects each time the waiting event is offered again.
    const bool asleep = !forced && !IsAwake();
    switch (tag) {
    case 15:
        PushEvent(kStartFunding, 900.0);
        return true;
    case 1:
        if (asleep) {
            return false;
        }
        AdjustRelationship(0.1);
        SendLetter(900.0, 513, 0, 0);
        return true;
    case 2:
        simulation->storyFlagB = 0;
        simulation->storyFlagC = 1;
        // At the harder levels no training is offered; the story goes on as if the player had
        // refused it.
        if (simulation->difficulty < 2) {
            SendLetter(900.0, 528, 0, kResponseAcceptReject);
        } else {
            simulation->assistanceFlag = 0;
            TellAssistant(kAssistantTrainingSkipped);
        }
        return true;
    case 10: {
        if (asleep) {
            return false;
        }
        // Positive when the town owes money. A balance of 300 gives -300 and one of -150 gives
        // 150, both forgiven; a balance of -1200 gives 1200, so letter 515 brings relief worked
        // out from 1100 and the follow-up starts a day later.
        const double debt = -Funds();
        if (debt <= kForgivenDebt) {
            AdjustRelationship(0.25);
            SendLetter(900.0, 516, 1500, 0);
        } else {
            AdjustRelationship(-0.25);
            SendLetter(900.0, 515, RewardDollars(debt - 100.0), 0);
            PushEvent(kDebtFollowUp, 86400.0);
        }
        return true;
    }
    case 14:
        // Joins the debt path to the debt-free one, where letter 516 adds the same mission.
        AddStoryMission(*simulation, 11);
        AdjustRelationship(0.25);
        SendLetter(900.0, 530, 0, 0);
        return true;
    case 11:
        simulation->priceAccess = 0;
        SendLetter(7200.0, 520, 0, 0);
        return true;
    case 12:
        if (asleep) {
            return false;
        }
        SendLetterNow(521, 0, 0);
        PushEvent(kFirstExpansion, 10800.0);
        PushEvent(kWakeUpCall, 172800.0);
        return true;
    case 257:
    case 513:
    case 769: {
        // A population milestone: its reward now, the next border expansion six hours later.
        struct Milestone {
            int32_t tag, letter, reward;
            uint16_t expansion;
        };
        static constexpr Milestone kMilestones[] = {
            {257, 525, 1000, kSecondExpansion}, {513, 550, 2000, kThirdExpansion}, {769, 551, 5000, kFourthExpansion}};
        if (asleep) {
            return false;
        }
        // Example: tag 513 sends letter 550 with 2000 and books kThirdExpansion. That opens radius
        // 3 and sends letter 527, whose delivery starts mission 769, the next row.
        for (const Milestone& milestone : kMilestones) {
            if (milestone.tag == tag) {
                SendLetterNow(milestone.letter, milestone.reward, 0);
                PushEvent(milestone.expansion, 21600.0);
            }
        }
        return true;
    }
    case 1037:
        // Mission 1037 can be started by letter 552 and again by 553, so it may complete more than
        // once; this check pays the reward a single time.
        if (!HasSentOrPending(554)) {
            SendLetter(3600.0, 554, 10000, 0);
        }
        return true;
    case 1026:
        SendLetter(10800.0, 533, 500, 0);
        AdjustRelationship(0.25);
        return true;
    case 1031:
        SendLetter(3600.0, 542, 1000, 0);
        AdjustRelationship(0.25);
        // The cap keeps the counter inside the range used for saving, 0 to kMaxDeviceSuccesses.
        deviceSuccesses = std::min(deviceSuccesses + 1, kMaxDeviceSuccesses);
        return true;
    case 1032:
        AdjustRelationship(1.0);
        SendLetter(3600.0, 547, 10000, 0);
        // Arrives three days after the victory; its delivery sets storyFlag.
        SendLetter(259200.0, 548, 0, 0);
        PushEventFor(*simulation, Sim::kFeodor, kAntagonistDefeated, 0.0);
        simulation->SendFireworks(2);
        simulation->FreezeFinalStatistics();
        return true;
    case 1034:
        if (asleep) {
            return false;
        }
        SendLetter(3600.0, 549, 0, 0);
        return true;
    case 16:
        if (asleep) {
            return false;
        }
        SendLetter(3600.0, 557, 0, 0);
        return true;
    default:
        return true;
    }
}

void Oberic::OnMissionFailed(int32_t tag) {
    // Failures are handled at any hour, without waiting for him to wake; the letter delays follow
    // the game clock.
    switch (tag) {
    case 1026:
        SendLetter(10800.0, 532, 0, 0);
        AdjustRelationship(-0.5);
        break;
    case 1031:
        SendLetter(3600.0, 543, 0, 0);
        AdjustRelationship(-0.25);
        break;
    case 1032:
        SendLetter(3600.0, 545, 0, 0);
        // A nonzero count makes CheckAttack ask with letter 546 instead of 544.
        ++attackAttempts;
        AdjustRelationship(-0.5);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Timers
// ---------------------------------------------------------------------------------------------------------------

bool Oberic::OnTimer(NpcEvent& event, bool forced) {
    CityState& town = simulation->city.state;
    // The event stays queued until he wakes, so a daytime timer that falls due at night is late
    // rather than lost.
    if (!forced && WaitsForDaytime(event.type) && !IsAwake()) {
        return false;
    }
    switch (event.type) {
    case kStartFunding:
        AddStoryMission(*simulation, 1, CreateTask(kCollectInitialFunding));
        SendLetterNow(512, 15000, 0);
        return true;
    case kBoilerNotice:
        if (DaysSinceLetter(519) != 0) {
            SendLetter(7200.0, 519, 0, 0);
        }
        return true;
    case kDebtFollowUp:
        FollowUpDebt();
        return true;
    case kFirstExpansion:
        simulation->city.SetGridRadius(1);
        // Due at once, but it waits in the queue until the town reaches 170 residents.
        PushEvent(kBuildingOffer, 0.0);
        PushEvent(kDemandWarning, 0.0);
        SendLetter(7200.0, 524, 0, 0);
        return true;
    case kBuildingOffer:
        if (!forced && town.population < kBuildingPopulation) {
            return false;
        }
        simulation->storyAccess = 0;
        SendLetterNow(523, 0, 0);
        // The letter and the access change are for everyone; the guided building mission is only
        // for players who kept the assistance.
        if (simulation->assistanceFlag != 0) {
            AddStoryMission(*simulation, 1033, CreateTask(kBuildBuilding));
        }
        return true;
    case kSecondExpansion:
    case kThirdExpansion:
        // The border opens by one ring; the letter brings the next milestone.
        simulation->city.SetGridRadius(event.type == kSecondExpansion ? 2 : 3);
        // Letter 526 brings the 3000 milestone after radius 2, and 527 the 7000 milestone after
        // radius 3.
        SendLetter(7200.0, event.type == kSecondExpansion ? 526 : 527, 0, 0);
        return true;
    case kFourthExpansion:
        simulation->city.SetGridRadius(4);
        return true;
    case kHotWaterTip:
        if (!forced && (ControlSetting(*simulation->engine, kSlotHeat) == 0.0 ||
                        simulation->engine->WaterTemperature() <= kHotWater || HasSentOrPending(522))) {
            return false;
        }
        if (simulation->assistanceFlag != 0) {
            SendLetterNow(522, 0, 0);
        }
        return true;
    case kPowerRestored:
        if (!forced && !simulation->IsPowered()) {
            return false;
        }
        SendLetter(900.0, simulation->trainingActive != 0 ? 556 : 529, 1000, 0);
        return true;
    case kWakeUpCall:
        BookWakeUpCall();
        return true;
    case kDebtWatch:
        // Looks once a day while funds are above the limit, then stays quiet for five days after a
        // warning.
        if (Funds() >= kDebtWatchLimit) {
            PushEvent(kDebtWatch, 86400.0);
        } else {
            SendLetter(7200.0, 537, 0, 0);
            PushEvent(kDebtWatch, 432000.0);
        }
        return true;
    case kDemandWarning:
        // Returning true without a new push ends this watch for players without assistance.
        if (simulation->assistanceFlag == 0) {
            return true;
        }
        if (!forced && !IsInteractiveState(simulation->storyAccess)) {
            return false;
        }
        CheckDemand();
        return true;
    case kDeviceTest:
        BookDeviceTest();
        return true;
    case kSkyWatch:
        if (town.deviceLevel > 0.1) {
            // The watch runs hourly, so the gap of more than three days keeps it from sending the
            // same letter on each pass.
            if (town.radius == 1 && DaysSinceLetter(538) > 3) {
                SendLetterNow(538, 0, 0);
            } else if (town.radius == 2 && DaysSinceLetter(539) > 3) {
                SendLetterNow(539, 0, 0);
            }
        }
        PushEvent(kSkyWatch, 3600.0);
        return true;
    case kHeatWaveBegun:
        // The age of this letter also times the tests of The Device: CheckAttack does nothing
        // until 540 is old enough.
        SendLetterNow(540, 0, 0);
        TellAssistant(kAssistantHeatWave);
        return true;
    case kAttackCheck:
        CheckAttack();
        PushEvent(kAttackCheck, 14400.0);
        return true;
    case kEconomicsTip:
        // Needs both debt and a price mood below -0.25. It checks hourly until then and pauses 15
        // days after the letter.
        if (Funds() >= 0.0 || town.mood.priceMood >= -0.25) {
            PushEvent(kEconomicsTip, 3600.0);
        } else {
            SendLetterNow(555, 0, 0);
            PushEvent(kEconomicsTip, 1296000.0);
        }
        return true;
    default:
        return true;
    }
}

// About once a week the mayor asks to be woken by the whistle at 05:00 the next morning. At the two easiest
// levels a scheduled outage over that hour excuses the player; the heat wave always does.
void Oberic::BookWakeUpCall() {
    // Tomorrow at 05:00, whatever the hour now: a call booked on day 12 at 15:00 falls on day 13
    // at 05:00.
    const double t = MidnightOf(simulation->city.state.clock) + kSecondsPerDay + kWakeUpHour;
    const bool excused =
        simulation->city.state.forcedSummer || (simulation->IsOutageCovering(t) && simulation->difficulty <= 1);
    if (!excused) {
        auto call = std::make_unique<WakeUpObericTask>();
        // The window runs from 04:30 to 05:30, half an hour either side of the call; the reminder
        // comes at 04:00.
        call->windowStart = t - 1800.0;
        call->windowLength = 3600.0;
        call->required = 300.0;
        AddStoryMission(*simulation, 1026, std::move(call));
        QueueReminder(*simulation, "Wake up Oberic at 5 AM!", t - 3600.0);
        SendLetterNow(531, 0, 0);
    }
    // 7 to 9 days, from the generator every script draws from.
    const double u = UniformReal(&simulation->city.layoutRandom, -1.0, 1.0);
    // Eight days plus u days: u = -0.5 gives 648000 s, or 7.5 days. It is pushed even when the
    // player was excused, since otherwise the calls would stop for good.
    PushEvent(kWakeUpCall, 691200.0 + kSecondsPerDay * u);
}

// While the town stays in debt after the service mission: the debt letter (517) with its relief, then the
// reminders (518) while a relief letter lies unclaimed; at most three of each.
void Oberic::FollowUpDebt() {
    const double debt = -Funds();
    // Returning without a new push ends the follow-up chain once the debt is 200 or less.
    if (debt <= kForgivenDebt) {
        return;
    }
    const Letter* relief = FindLetter(517);
    const Letter* first = FindLetter(515);
    // Relief the player has not claimed costs more regard (-0.3 against -0.1) and is checked again
    // after two days instead of one. Regard keeps falling after the third letter, because the
    // limit covers only the letters.
    if ((relief != nullptr && !relief->IsClaimed()) || (first != nullptr && !first->IsClaimed())) {
        AdjustRelationship(-0.3);
        if (CountLetters(518) < 3) {
            SendLetter(900.0, 518, 0, 0);
        }
        PushEvent(kDebtFollowUp, 172800.0);
        return;
    }
    AdjustRelationship(-0.1);
    if (CountLetters(517) < 3) {
        // The debt is above 200 here, so the amount passed on is always more than 100.
        SendLetter(900.0, 517, RewardDollars(debt - 100.0), 0);
    }
    PushEvent(kDebtFollowUp, 86400.0);
}

void Oberic::CheckDemand() {
    const CityState& town = simulation->city.state;
    const double t = town.clock + kSecondsPerDay;
    // The forecast combines the temperature a day ahead with today's active population, so growth
    // during the coming day is not counted.
    if (town.EnergyDemand(t, town.activePopulation, town.AmbientTemperature(t)) > kDemandLimit) {
        // Once the letter is on its way the watch ends; its delivery starts the mission to save
        // energy and raise the price.
        SendLetter(3600.0, 536, 0, 0);
        return;
    }
    PushEvent(kDemandWarning, 3600.0);
}

// A test of The Device from tomorrow's midnight for 12 hours, postponed hourly while an outage would overlap.
void Oberic::BookDeviceTest() {
    const double t = MidnightOf(simulation->city.state.clock) + kSecondsPerDay;
    // The span checked is the whole day, so an outage in the afternoon also postpones a test that
    // ends at noon. The letter follows this check, so a postponed test is not announced.
    if (simulation->IsOutageCoveringSpan(t, t + kSecondsPerDay)) {
        PushEvent(kDeviceTest, 3600.0);
        return;
    }
    SendLetterNow(541, 0, 0);
    auto device = std::make_unique<KeepTheDevicePoweredTask>();
    device->start = t;
    device->duration = kDeviceDuration;
    AddStoryMission(*simulation, 1031, std::move(device));
}

// During the heat wave: more tests of The Device until three have succeeded, then the READY question once the
// town is big enough (withdrawn again while it is not).
void Oberic::CheckAttack() {
    const CampaignProgress& story = *Progress();
    // Nothing happens before the heat wave, during or after a successful attack, or while a test
    // is running or booked. Without these conditions the four-hourly check would stack tests and
    // questions.
    if (!simulation->city.state.forcedSummer || story.IsMissionRunningOrSucceeded(1032) ||
        story.IsMissionRunning(1031) || HasEvent(kDeviceTest) || !LetterOlderThan(540, 2)) {
        return;
    }
    // After the first success, letter 552 starts the mission for 9000 residents early, while the
    // remaining tests go on.
    if (deviceSuccesses == 1 && !HasSentOrPending(552)) {
        SendLetter(3600.0, 552, 0, 0);
    }
    // With 0, 1 or 2 successes another test is booked 12 hours ahead; a failed test leaves the
    // count alone, so it is simply repeated.
    if (deviceSuccesses <= 2) {
        PushEventUnique(kDeviceTest, 43200.0);
        return;
    }
    Letter* firstQuestion = Progress()->FindNewestLetter(544);
    Letter* laterQuestion = Progress()->FindNewestLetter(546);
    // Also reached when the town shrinks after being asked: an open question is closed so the
    // attack cannot start below 8800 residents, and a further test follows in two days.
    if (simulation->city.state.population < kAttackPopulation) {
        if (!story.IsMissionRunning(1037)) {
            SendLetter(3600.0, 553, 0, 0);
        }
        for (Letter* question : {firstQuestion, laterQuestion}) {
            if (question != nullptr) {
                question->SetAwaiting(false);
            }
        }
        PushEventUnique(kDeviceTest, 172800.0);
        return;
    }
    const bool asked = (firstQuestion != nullptr && firstQuestion->IsAwaiting()) ||
                       (laterQuestion != nullptr && laterQuestion->IsAwaiting());
    // An open question or a running growth mission blocks a new question. The letter takes an
    // hour, less than the four hours between checks, so it has normally arrived before the next
    // one looks.
    if (!story.IsMissionRunning(1037) && !asked) {
        SendLetter(3600.0, attackAttempts != 0 ? 546 : 544, 0, kResponseReady);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Saving
// ---------------------------------------------------------------------------------------------------------------

void Oberic::SerializeExtra(Serializer* archive) {
    // Reading goes into local copies that start with the current values, so a failed read leaves
    // both fields as they were.
    int32_t successes = deviceSuccesses;
    int32_t attempts = attackAttempts;
    {
        Serializer::VersionGate gate(archive, 87);
        archive->SerializeInt32(successes, 0, kMaxDeviceSuccesses);
    }
    {
        Serializer::VersionGate gate(archive, 89);
        // Attempts have no cap in the script, so the full integer range is allowed. The two values
        // must keep this order, which is part of the file format.
        archive->SerializeInt32(attempts, INT32_MIN, INT32_MAX);
    }
    if (archive->IsReading() && !archive->HasFailed()) {
        deviceSuccesses = successes;
        attackAttempts = attempts;
    }
}

} // namespace campaign::wvdlc
