// Power-line cables (replacement and its events, heating, wear and snapping) and the scheduled outage (toggling,
// the start of the window, reminders and cool-down).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "campaign/generator_dlc_bridge.h"
#include "campaign_rig.h"

namespace campaign {
namespace {

namespace Bridge = GeneratorDlcBridge;

// Rows are three slots wide, 0 to 2 and 3 to 5, and a new campaign already has cables in 0 and 4.
// The test lays the missing ones plus two repeats, so it can tell a row that has just become
// complete from one that was complete before.
TEST(CampaignCables, ReplacingCablesPostsPaymentsAndOneEventPerCompletedRow) {
    CampaignRig rig;
    GeneratorDlcSimulation& sim = rig.Simulation();
    const double balance = sim.city.state.balance;
    // Slot 2 comes twice in a row and slot 0 last. Both replace a cable that is already there,
    // which still costs money and posts an event but must not announce row 0 again.
    const uint64_t order[] = {1, 2, 2, 3, 5, 0};
    for (uint64_t slot : order) {
        sim.ReplaceCable(slot);
        const Cable& cable = sim.cables[slot];
        EXPECT_TRUE(cable.connected);
        EXPECT_FALSE(cable.initial);
        // The test accepts any health from 1 to 5 instead of one value, so it holds whatever a new
        // cable gets within that range.
        EXPECT_GE(cable.health, 1.0);
        EXPECT_LE(cable.health, 5.0);
    }

    // Row 0 completes with the second replacement; replacing its cable again, or cable 0 later, adds nothing.
    // Row 1 completes with cable 5 (cable 4 was laid at the start).
    const auto rows = rig.Posted<Bridge::CableRowCompleteEvent>();
    // This has to be an ASSERT: the next lines index both entries, which would be out of bounds
    // with fewer events.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->row, 0u);
    EXPECT_EQ(rows[1]->row, 1u);
    EXPECT_EQ(rig.Posted<Bridge::CableReplaceEvent>().size(), std::size(order));
    const auto payments = rig.Posted<Bridge::PowerCableTransactionEvent>();
    ASSERT_EQ(payments.size(), std::size(order));
    // Payments must come in the order of the calls, one per replacement, with the amount negative
    // because the money leaves the town.
    for (size_t i = 0; i < payments.size(); ++i) {
        EXPECT_EQ(payments[i]->amount, -250.0);
        EXPECT_EQ(payments[i]->slot, order[i]);
    }
    // No balance test: the town goes into debt.
    EXPECT_DOUBLE_EQ(sim.city.state.balance, balance - 250.0 * std::size(order));
    // Six replacements at 250 make -1500. The comparison is with the bare sum, so it also relies
    // on a new campaign's repair ledger starting at zero.
    EXPECT_DOUBLE_EQ(sim.statistics.money[kLedgerRepairs], -250.0 * std::size(order));
    EXPECT_TRUE(sim.IsGridConnected());
}

// A bad slot must be refused before money is taken or an event posted, since a charge for a cable
// that was not laid could not be matched to any slot.
TEST(CampaignCables, ASlotOutsideTheSixChangesNothing) {
    CampaignRig rig;
    GeneratorDlcSimulation& sim = rig.Simulation();
    const double balance = sim.city.state.balance;
    sim.ReplaceCable(6);
    // The largest unsigned value turns into -1 if it is narrowed to a signed slot, so a check of
    // the upper bound alone on the narrowed value would let it through.
    sim.ReplaceCable(UINT64_MAX);
    EXPECT_EQ(sim.city.state.balance, balance);
    EXPECT_TRUE(rig.Posted<Bridge::CableReplaceEvent>().empty());
}

// Gives the wear tests a known starting point. A new campaign's cables differ in health and two
// are still initial, which would hide the small changes measured here.
class CableBench {
public:
    // Every cable connected with health 1 on a comfortable 294.15 K day; none initial unless asked.
    explicit CableBench(const std::vector<int32_t>& initial = {}) {
        GeneratorDlcSimulation& sim = rig.Simulation();
        sim.difficulty = 3;
        sim.city.state.ambientTemperature = 294.15;
        for (Cable& cable : sim.cables) {
            // The values are temperature, health, connected and initial, in that order. The whole
            // struct is overwritten, so the initial flags have to be set after this loop.
            cable = Cable{sim.city.state.ambientTemperature, 1.0, true, false};
        }
        for (int32_t slot : initial) {
            sim.cables[slot].initial = true;
        }
    }
    GeneratorDlcSimulation& Sim() { return rig.Simulation(); }
    CampaignRig rig;
};

// One pass of one simulated second at EXPERT: a cable at a comfortable temperature and 120 V loses 1/m health,
// m = 604800 / 400 s.
constexpr double kOneSecondWear = 400.0 / 604800.0;

// The pass walks the slots upwards and ends at the first initial cable, which is itself spared.
// With cable 4 initial, slots 0 to 3 wear while 4 and 5 keep their health, although 5 is not
// initial.
TEST(CampaignCables, InitialCablesHoldUpTheWearPassAtTheirSlot) {
    struct Case {
        const char* name;
        std::vector<int32_t> initial;
        std::array<bool, 6> wears;
    };
    const Case cases[] = {
        {"cable 0 initial", {0, 4}, {false, false, false, false, false, false}},
        {"cable 4 initial", {4}, {true, true, true, true, false, false}},
        {"none initial", {}, {true, true, true, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CableBench bench(c.initial);
        bench.Sim().UpdateCables(1.0);
        for (int32_t slot = 0; slot < 6; ++slot) {
            SCOPED_TRACE(slot);
            const double health = bench.Sim().cables[slot].health;
            if (c.wears[slot]) {
                // One second takes about 0.00066 off a health of 1, so the tolerance is a
                // millionth of that wear. A looser one could accept a cable that had not worn at
                // all.
                EXPECT_NEAR(health, 1.0 - kOneSecondWear, 1e-6 * kOneSecondWear);
            } else {
                // An exact comparison, because a slot the pass does not reach must not be written.
                EXPECT_EQ(health, 1.0);
            }
        }
    }
}

TEST(CampaignCables, AWornOutCableSnapsAndBreaksItsRow) {
    CableBench bench;
    GeneratorDlcSimulation& sim = bench.Sim();
    for (int32_t slot : {3, 5}) {
        sim.cables[slot].connected = false; // only row 0 carries the town
    }
    // A tenth of one second's wear runs out well inside the one-second pass. The health must then
    // stop at exactly 0 and not go negative.
    sim.cables[1].health = 0.1 * kOneSecondWear;
    sim.cables[2].health = 0.1 * kOneSecondWear;
    // Makes sure the town is supplied before the pass, so the lost connection below can be put
    // down to the snaps.
    ASSERT_TRUE(sim.IsGridConnected());
    sim.UpdateCables(1.0);

    // Both worn cables snap in the same pass, each with its own event.
    const auto snaps = bench.rig.Posted<Bridge::CableSnapEvent>();
    ASSERT_EQ(snaps.size(), 2u);
    EXPECT_EQ(snaps[0]->slot, 1u);
    EXPECT_EQ(snaps[1]->slot, 2u);
    EXPECT_FALSE(sim.cables[1].connected);
    EXPECT_EQ(sim.cables[1].health, 0.0);
    EXPECT_FALSE(sim.IsRowComplete(0));
    EXPECT_FALSE(sim.IsGridConnected());
    EXPECT_EQ(sim.GridVoltage(), 0.0);

    // A snapped cable is missing: it takes the air temperature and wears no more.
    sim.UpdateCables(1.0);
    // The count stays at two after another pass: a cable that is already gone must not post a
    // second snap.
    EXPECT_EQ(bench.rig.Posted<Bridge::CableSnapEvent>().size(), 2u);
    EXPECT_EQ(sim.cables[1].temperature, sim.city.state.ambientTemperature);
}

TEST(CampaignCables, OvervoltageHeatsAndWearsTheCompleteRowsOnly) {
    CableBench bench;
    GeneratorDlcSimulation& sim = bench.Sim();
    sim.cables[5].connected = false; // row 1 incomplete: its cables carry nothing, the rest heat twice as fast
    sim.converter.outputVoltage = 130.0;
    const double ambient = sim.city.state.ambientTemperature;
    // A hundredth of a second keeps the step small enough for the expected values to be simple
    // products of rate and time.
    const double dt = 0.01;
    sim.UpdateCables(dt);

    // 10 V above the nominal 120 V heats the single complete row by 10 K/s per volt, so 0.01 s
    // adds 10 * 10 * 0.01 = 1 K.
    EXPECT_NEAR(sim.cables[0].temperature, ambient + 10.0 * 10.0 * dt, 1e-9);
    // Overvoltage wear is added to the ordinary wear: 0.01 per volt and second gives 0.1 per
    // second here, far above the ordinary 0.00066.
    EXPECT_NEAR(sim.cables[0].health, 1.0 - (0.01 * 10.0 + kOneSecondWear) * dt, 1e-12);
    EXPECT_NEAR(sim.cables[3].temperature, ambient, 1e-9);
    EXPECT_NEAR(sim.cables[3].health, 1.0 - kOneSecondWear * dt, 1e-12);

    // With both rows complete the heating rate per volt halves from 10 to 5, so the same step adds
    // 0.5 K. The temperature is put back first so that the earlier rise does not count.
    sim.cables[5].connected = true;
    sim.cables[0].temperature = ambient;
    sim.UpdateCables(dt);
    EXPECT_NEAR(sim.cables[0].temperature, ambient + 10.0 * 5.0 * dt, 1e-9);
}

TEST(CampaignCables, ExtremeTemperatureTriplesTheWear) {
    CableBench bench;
    GeneratorDlcSimulation& sim = bench.Sim();
    // 50 K from the comfortable 294.15 K is full stress; the pass first moves the cable toward the air.
    sim.cables[0].temperature = 294.15 + 60.0;
    sim.cables[1].temperature = 294.15 - 60.0;
    // The step is short so that the drift toward the air leaves both cables more than 50 K from
    // comfort. A longer one could bring them back below full stress.
    const double dt = 0.001;
    sim.UpdateCables(dt);
    for (int32_t slot : {0, 1}) {
        SCOPED_TRACE(slot);
        // Checks the precondition of the factor 3. If the cables had cooled or warmed too far, the
        // next comparison would fail for the wrong reason.
        ASSERT_GT(std::fabs(sim.cables[slot].temperature - 294.15), 50.0);
        EXPECT_NEAR(sim.cables[slot].health, 1.0 - 3.0 * kOneSecondWear * dt, 1e-12);
    }
    // The untouched neighbour wears at the single rate, so stress is judged per cable and not for
    // the whole row.
    EXPECT_NEAR(sim.cables[2].health, 1.0 - kOneSecondWear * dt, 1e-12);
}

// ---------------------------------------------------------------------------------------------------------------
// Scheduled outage
// ---------------------------------------------------------------------------------------------------------------

TEST(CampaignOutage, SchedulingTwiceCancelsAndNothingWhileLockedOrCoolingDown) {
    CampaignRig rig;
    GeneratorDlcSimulation& sim = rig.Simulation();
    const double clock = sim.city.state.clock;
    // Without the unlock the toggles below would do nothing, and the cancelling half of the test
    // would prove nothing.
    ASSERT_TRUE(sim.outageSchedulingUnlocked);

    sim.ToggleScheduledOutage();
    EXPECT_TRUE(sim.outagePlanned);
    // A planned outage starts one game day, 86400 s, after the request.
    EXPECT_EQ(sim.outageStart, clock + 86400.0);
    sim.ToggleScheduledOutage();
    EXPECT_FALSE(sim.outagePlanned);
    // Cancelling must put the sentinel back as well as clear the flag, or the old start would
    // still describe a window once the clock reached it.
    EXPECT_EQ(sim.outageStart, GeneratorDlcSimulation::kNoOutageStart);

    sim.outageCooldown = 1.0;
    sim.ToggleScheduledOutage();
    EXPECT_FALSE(sim.outagePlanned);
    // The cool-down is cleared before the lock is set, so the last refusal can come from the lock
    // alone.
    sim.outageCooldown = 0.0;
    sim.outageSchedulingUnlocked = 0;
    sim.ToggleScheduledOutage();
    EXPECT_FALSE(sim.outagePlanned);
}

TEST(CampaignOutage, TheWindowBeginsWithItsEndReminderAndTheCooldown) {
    CampaignRig rig;
    GeneratorDlcSimulation& sim = rig.Simulation();
    sim.ToggleScheduledOutage();
    const double start = sim.outageStart;
    const size_t queued = sim.notifications.size();

    // The update is called directly, without the host advancing time, so the test has to move the
    // clock itself to match the end of the interval it passes.
    sim.city.state.clock = start - 0.5;
    sim.UpdateScheduledOutage(1.0, start - 1.5, start - 0.5);
    EXPECT_TRUE(sim.outagePlanned);

    sim.city.state.clock = start + 0.5;
    // This interval runs from half a second before the start to half a second after it. Crossing
    // the start clears the plan, and from then on the outage counts as in progress.
    sim.UpdateScheduledOutage(1.0, start - 0.5, start + 0.5);
    EXPECT_FALSE(sim.outagePlanned);
    EXPECT_TRUE(sim.IsOutageInProgress());
    // The cool-down is set to five days, 432000 s, when the window begins, and the same update
    // already takes its own second off.
    EXPECT_EQ(sim.outageCooldown, 432000.0 - 1.0);
    ASSERT_EQ(sim.notifications.size(), queued + 1);
    const QueuedNotification& n = sim.notifications.back();
    EXPECT_EQ(n.title, "REMINDER");
    EXPECT_EQ(n.text, "Scheduled outage ends in 1 hour!");
    // The window lasts 115200 s, or 32 hours. The reminder is queued at its beginning but falls
    // due an hour before its end, at start + 111600.
    EXPECT_EQ(n.due, start + 115200.0 - 3600.0);
    EXPECT_EQ(n.iconKind, QueuedNotification::kIconClock);
    EXPECT_EQ(n.soundKind, QueuedNotification::kSoundReminder);

    // Running or cooling down, a new request does nothing.
    sim.ToggleScheduledOutage();
    EXPECT_FALSE(sim.outagePlanned);
    EXPECT_EQ(sim.outageStart, start);
}

// The reminder belongs to the interval that ends on or after the mark and began before it. A
// sample landing exactly on the mark reminds and the next one, leaving it, does not, so two
// adjoining samples give one reminder.
TEST(CampaignOutage, TheStartReminderComesOnceWhenTheClockPassesAnHourBefore) {
    struct Case {
        const char* name;
        double c0; // game s relative to one hour before the start
        double c1;
        bool reminds;
    };
    const Case cases[] = {
        {"ordinary sample", -0.005, 0.004, true},   {"lands on the mark", -0.01, 0.0, true},
        {"leaves from the mark", 0.0, 0.01, false}, {"jump across", -5000.0, 3000.0, true},
        {"still before", -10.0, -1.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh rig for each case, since a reminder or plan left by the previous one would
        // change the count.
        CampaignRig rig;
        GeneratorDlcSimulation& sim = rig.Simulation();
        sim.ToggleScheduledOutage();
        const double mark = sim.outageStart - 3600.0;
        const size_t queued = sim.notifications.size();
        sim.city.state.clock = mark + c.c1;
        sim.UpdateScheduledOutage(c.c1 - c.c0, mark + c.c0, mark + c.c1);
        // Even the jump ends before the window: 3000 s past the mark still leaves 600 s to the
        // start, so the plan stands.
        EXPECT_TRUE(sim.outagePlanned);
        ASSERT_EQ(sim.notifications.size(), queued + (c.reminds ? 1 : 0));
        if (c.reminds) {
            EXPECT_EQ(sim.notifications.back().text, "Scheduled outage starts in 1 hour!");
            EXPECT_EQ(sim.notifications.back().due, mark);
        }
    }
}

} // namespace
} // namespace campaign
