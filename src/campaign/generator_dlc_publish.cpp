// What the campaign simulation tells the interface: timed notifications as they fall due, and the whole visible
// state every state tick.
#include <algorithm>
#include <cmath>

#include "campaign/campaign_progress.h"
#include "campaign/generator_dlc_bridge.h"
#include "campaign/generator_dlc_simulation.h"
#include "simulation/body_pose.h"
#include "simulation/varnholt.h"

namespace campaign {

namespace {

// Carries simulation state outward along two paths that both read the city clock.
// DeliverNotifications empties the due part of the notification queue into bridge messages, using
// the two lookups here to turn stored kinds into asset names. PublishState fills the channel's
// staging record and queues it under the stamp t. It lets the generator, converter and city write
// their sections first, because later figures are derived from those sections.
const char* IconName(int32_t kind) {
    switch (kind) {
    case QueuedNotification::kIconTaskComplete:
        return "IconTaskComplete";
    case QueuedNotification::kIconTaskFailed:
        return "IconTaskFailed";
    case QueuedNotification::kIconMail:
        return "IconMail";
    case QueuedNotification::kIconClock:
        return "IconClock";
    default:
        return "";
    }
}

// An unknown kind gives an empty string, never null, so the result can be used to build a string.
// The letter and task names also stand as literals in the bridge's own notices, so a renamed asset
// must change in both places.
const char* SoundName(int32_t kind) {
    switch (kind) {
    case QueuedNotification::kSoundNewLetter:
        return "NewLetter_01";
    case QueuedNotification::kSoundTaskFailed:
        return "TaskFailed_01";
    case QueuedNotification::kSoundTaskCompleted:
        return "TaskCompleted_01";
    case QueuedNotification::kSoundReminder:
        return "Reminder_01";
    default:
        return "";
    }
}

} // namespace

// Removal does not keep the queue's order. With A due, B not yet due and C due, A is posted and C
// moves into its place, C is posted and B moves down, then B is kept and the loop ends.
void GeneratorDlcSimulation::DeliverNotifications() {
    const double clock = city.state.clock;
    size_t i = 0;
    while (i < notifications.size()) {
        QueuedNotification& n = notifications[i];
        // An entry whose due time equals the clock is delivered in this pass.
        if (n.due > clock) {
            ++i;
            continue;
        }
        Post(new GeneratorDlcBridge::NotificationMessage(std::move(n.title), std::move(n.text), IconName(n.iconKind),
                                                         SoundName(n.soundKind)));
        // The last entry takes the delivered one's place and is looked at next.
        if (i + 1 != notifications.size()) {
            // Skipped for the last entry, which would otherwise be moved onto itself; pop_back
            // alone removes it.
            n = std::move(notifications.back());
        }
        notifications.pop_back();
    }
}

void GeneratorDlcSimulation::PublishState(uint64_t t) {
    GeneratorDlcSnapshot& s = channel.StagingState();
    generator.FillSnapshot(&s.generator);
    converter.FillSnapshot(s.converter);
    city.FillSnapshot(s.city);
    // Without a progress object the task and letter lists are not written here and keep what the
    // staging record held; the parts section and the crank pose follow the same rule.
    if (progress != nullptr) {
        progress->FillSnapshotLists(s.tasks, s.letters);
    }
    if (parts != nullptr) {
        parts->FillSnapshot(s.parts);
    }

    const double clock = city.state.clock;
    const double priceScale = ScalePrice(1.0);
    s.generatorSpeed = std::abs(generator.rotor.angularVelocity);
    s.fuelCostRate = engine != nullptr ? engine->fuelRate * fuelPricePerKg : 0.0;
    s.gridVoltage = GridVoltage();
    s.fuelPricePerKg = fuelPricePerKg;
    s.billTimer = billTimer;
    s.fuelSinceBill = fuelSinceBill;
    s.tripped = tripped != 0;
    // A trip counts as an outage only once the town has had power: tripped with neverPowered set
    // publishes tripped true and outage false.
    s.outage = tripped != 0 && neverPowered == 0;
    if (engine != nullptr) {
        BodyPose::FromRigidBody(&s.crankPose, engine->bodies[Varnholt::kCrank]);
    }
    s.gearAccess = gearLock != 0 ? kLockedState : gearAccess;
    s.cableAccess = cableAccess;
    s.priceAccess = priceAccess;
    s.storyAccess = storyAccess;
    s.gridConnected = IsGridConnected();
    s.marketPrice = marketPrice;
    s.averageCostPerJoule = averageCostPerJoule;
    s.currentCostPerJoule = currentCostPerJoule;
    s.profit24h = profit24h;
    s.profitChange = profitChange;
    s.appliedPrice = city.state.appliedPrice;
    s.difficulty = difficulty;
    // Takes the price scale back out of the converter's output: 500 at a scale of 2 gives 250.
    // Reads the section filled above, so it must stay after converter.FillSnapshot.
    s.deliveredPower = priceScale != 0.0 ? s.converter.outputPower / priceScale : 0.0;

    const bool hasStart = outageStart != kNoOutageStart;
    // Mirrors the test in ToggleScheduledOutage, so change both together. Comparing with exactly
    // 0.0 works because UpdateScheduledOutage clamps the cool-down there.
    s.canScheduleOutage = outageSchedulingUnlocked != 0 && outageCooldown == 0.0 && outagePlanned == 0;
    s.outagePlanned = outagePlanned != 0;
    s.outageInProgress = IsOutageInProgress();
    // Counts down only after the outage has begun, when outagePlanned is cleared but outageStart
    // is kept. The hasStart test keeps the no-start marker out of the sum, and the maximum holds 0
    // once the window has passed.
    s.outageEndsIn = outagePlanned != 0 || !hasStart ? 0.0 : std::max(0.0, outageStart + kOutageWindow - clock);
    // Scheduled at clock 100000, the outage starts at 186400, so at clock 182800 this gives 3600.
    s.outageStartsIn = outagePlanned != 0 ? std::max(0.0, outageStart - clock) : 0.0;
    s.outageCooldown = s.canScheduleOutage ? 0.0 : outageCooldown;

    s.storyFlag = storyFlag != 0;
    s.runOutForecast = runOutForecast;
    s.statistics = statistics;
    s.finalStatistics = finalStatistics;

    // Fuel cost per town joule at the present burn: against the town's demand when the grid is forced on, else
    // against what the generator delivers.
    const double townPower =
        alwaysPowered != 0 ? s.city.demand : (priceScale != 0.0 ? generator.smoothedPower / priceScale : 0.0);
    // Uses gridConnected and fuelCostRate as set above, so it has to follow them. No connection or
    // no town power gives 0 instead of a division by zero.
    s.runningCostPerJoule = s.gridConnected && townPower != 0.0 ? s.fuelCostRate / kGameSpeed / townPower : 0.0;

    // Missing cables are published too; one that has snapped shows connected false and the health
    // of 0 that UpdateCables left.
    for (int32_t i = 0; i < kCableCount; ++i) {
        s.cables[i].connected = cables[i].connected;
        s.cables[i].temperature = cables[i].temperature;
        s.cables[i].health = cables[i].health;
    }
    s.mailboxAttention = mailboxAttention != 0;
    s.storyFlagB = storyFlagB != 0;
    s.storyFlagC = storyFlagC != 0;
    s.marketplaceAttention = marketplaceAttention != 0;

    // While 512 records wait the publication is dropped; the staging record keeps the newest state.
    channel.PublishState(t);
}

} // namespace campaign
