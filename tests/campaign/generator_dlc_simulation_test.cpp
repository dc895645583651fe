// The campaign simulation extension on the test rig: the world a new campaign starts in, the input it takes,
// its small services, the engine parts' view of the machine, the save section, notifications and the published
// state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../simulation/envelope_states.h"
#include "app/serializer.h"
#include "campaign/campaign_progress.h"
#include "campaign/generator_dlc_bridge.h"
#include "campaign/npc.h"
#include "campaign_rig.h"
#include "simulation/engine_input.h"

namespace campaign {
namespace {

using Sim = GeneratorDlcSimulation;
namespace bridge = GeneratorDlcBridge;

// ---------------------------------------------------------------------------------------------------------------
// A new campaign
// ---------------------------------------------------------------------------------------------------------------

TEST(GeneratorDlcSimulation, ANewCampaignStartsLockedTrippedAndWithoutACompleteCableRow) {
    // Pins the state a new campaign begins with. Much of it is the starting point other tests rely
    // on, such as the two cables and the locked gear access.
    CampaignRig rig;
    Sim& sim = rig.Simulation();

    // Cables 0 and 4 are there but worn; 1, 2, 3 and 5 are missing, so no row is complete.
    for (int32_t slot = 0; slot < Sim::kCableCount; ++slot) {
        SCOPED_TRACE(slot);
        // One missing cable is enough to break a row: cable 0 lacks 1 and 2, and cable 4 lacks 3
        // and 5.
        EXPECT_EQ(sim.cables[slot].connected, slot == 0 || slot == 4);
        EXPECT_EQ(sim.cables[slot].initial, slot == 0 || slot == 4);
    }
    EXPECT_EQ(sim.cables[0].health, 0.01);
    EXPECT_EQ(sim.cables[4].health, 0.1);
    EXPECT_FALSE(sim.IsRowComplete(0));
    EXPECT_FALSE(sim.IsRowComplete(1));
    EXPECT_FALSE(sim.IsGridConnected());
    EXPECT_EQ(sim.GridVoltage(), 0.0);

    EXPECT_EQ(sim.tripped, 1);
    EXPECT_EQ(sim.neverPowered, 1);
    // Both timers begin at the same values that saving uses as their floor, 2 and 1.
    EXPECT_EQ(sim.tripTimer, 2.0);
    EXPECT_EQ(sim.recoverTimer, 1.0);
    EXPECT_EQ(sim.difficulty, 4);
    // Access 6 is the locked state, the same number the engine's controls use below.
    for (int32_t access : {sim.gearAccess, sim.cableAccess, sim.priceAccess, sim.storyAccess}) {
        EXPECT_EQ(access, 6);
    }
    EXPECT_EQ(sim.marketPrice, 1.111111111111111e-6);
    // The lowest finite double stands for no outage. A window starting there ended long before any
    // clock the game reaches, so the window tests need no special case for it.
    EXPECT_EQ(sim.outageStart, -1.7976931348623157e308);
    EXPECT_EQ(sim.outageSchedulingUnlocked, 1);
    EXPECT_EQ(sim.forecastEnabled, 1);

    // Every control is locked at rest except the five markers.
    const Varnholt& engine = *rig.engine;
    // Slots that must be locked and slots that must be open are checked in one walk, so a control
    // added later is expected to be locked unless it is named here.
    for (int slot = 0; slot < kControlSlotCount; ++slot) {
        SCOPED_TRACE(slot);
        const bool marker = slot == kSlotBoilerPressureGauge || slot == kSlotWaterTemperatureGauge ||
                            slot == kSlotWaterLevelGauge || slot == kSlotWaterInletFlowGauge ||
                            slot == kSlotEngineSpeedGauge;
        EXPECT_EQ(engine.controlStates[slot], marker ? 0 : 6);
    }
    EXPECT_EQ(engine.target.heat, 0.0);
    EXPECT_EQ(engine.target.throttle, 1.0);
    EXPECT_EQ(engine.damageForced, 1);

    // The townspeople in their order, the weather office impersonal.
    for (int32_t i = 0; i < Sim::kNpcCount; ++i) {
        // The pointer is tested first because the next lines follow it.
        ASSERT_NE(sim.npcs[i], nullptr);
        // Ids count from 1 while the array counts from 0, so the person at index i has the id i +
        // 1.
        EXPECT_EQ(sim.npcs[i]->id, i + 1);
        EXPECT_EQ(sim.npcs[i]->impersonal, i == Sim::kWeatherOffice);
    }
    EXPECT_DOUBLE_EQ(sim.npcs[Sim::kMrPellow]->regard, 0.5);
    EXPECT_EQ(sim.npcs[Sim::kTobiah]->moodWeight, 2.0);

    // The parts model's starting loadout reached the engine.
    EXPECT_EQ(engine.parameters.exhaustSizeFactor, 0.4);
    EXPECT_EQ(engine.parameters.burnerPower, 175.0);
}

TEST(GeneratorDlcSimulation, DifficultyBlendsAndTheGridFollowsTheRowsAndTheDeveloperFlag) {
    struct Case {
        int32_t difficulty;
        double blend; // of 0 and 4
    };
    // Difficulties 0 to 3 lie at 0, 1/4, 1/2 and the whole of the way between the two values.
    // Difficulty 4, the one a new campaign starts with, uses the same halfway point as 2.
    for (const Case c : {Case{0, 0.0}, Case{1, 1.0}, Case{2, 2.0}, Case{3, 4.0}, Case{4, 2.0}}) {
        EXPECT_EQ(Sim::DifficultyBlend(c.difficulty, 0.0, 4.0), c.blend) << c.difficulty;
    }
    // The argument false leaves the rig without a host. The simulation can then be called
    // directly, and nothing advances it between the checks.
    CampaignRig rig(false);
    Sim& sim = rig.Simulation();
    sim.difficulty = 3;
    EXPECT_DOUBLE_EQ(sim.ScalePrice(2.0), 2.0 * 1.5 * 1.7460132697008499e-9 * 400.0);

    // Cable 4 is there from the start, so laying 3 and 5 completes row 1 while row 0 stays broken.
    // One complete row is enough for the grid.
    sim.cables[3].connected = sim.cables[5].connected = true;
    sim.converter.outputVoltage = 119.5;
    EXPECT_TRUE(sim.IsRowComplete(1));
    EXPECT_FALSE(sim.IsRowComplete(2)) << "only two rows";
    EXPECT_TRUE(sim.IsGridConnected());
    // A connected grid shows the converter's actual output, here 119.5 V, and not the nominal
    // voltage.
    EXPECT_EQ(sim.GridVoltage(), 119.5);

    sim.cables[4].connected = false;
    sim.alwaysPowered = 1;
    EXPECT_TRUE(sim.IsGridConnected());
    // With the row broken again the developer flag supplies a fixed 120 V, whatever the converter
    // delivers.
    EXPECT_EQ(sim.GridVoltage(), 120.0);
}

// ---------------------------------------------------------------------------------------------------------------
// Input
// ---------------------------------------------------------------------------------------------------------------

TEST(GeneratorDlcSimulation, TheGearSticksReachTheGeneratorOnlyWhileTheirAccessIsOpenAndNoWorkHoldsThem) {
    CampaignRig rig(false);
    Sim& sim = rig.Simulation();
    uint64_t t = 0;
    // Sends one input the whole way: staged, published and consumed at the same time stamp. The
    // stamp grows with each call, so the new record is the latest one when it is read.
    const auto consume = [&](int32_t range, int32_t splitter) {
        GeneratorDlcInput& input = sim.GetChannel().StagingInput();
        input.rangeGear = range;
        input.rangeEngagement = 1.0;
        input.splitterGear = splitter;
        input.splitterEngagement = 1.0;
        input.fastTime = 1;
        t += 1'000'000;
        sim.PublishInput(t);
        sim.ConsumeInput(t);
    };

    const int32_t gearBefore = sim.generator.rangeGear;
    consume(3, 2); // locked at the start (6)
    // With the access locked neither the gear nor the engagement may get through. An engagement
    // passing alone would move the generator in its old gear.
    EXPECT_EQ(sim.generator.rangeGear, gearBefore);
    EXPECT_EQ(sim.generator.rangeEngagement, 0.0);
    EXPECT_EQ(sim.fastTime, 1) << "developer flags pass whatever the gears' access";

    // The access is opened first, so what still holds the sticks is the lock set by work on the
    // part. The two are kept in separate fields, and both must allow the input.
    sim.gearAccess = 0;
    sim.SetControlLock(PartControl::Transmission, true);
    EXPECT_EQ(sim.gearLock, 1);
    consume(3, 2);
    EXPECT_EQ(sim.generator.rangeGear, gearBefore) << "work on a part holds the sticks";

    sim.SetControlLock(PartControl::Transmission, false);
    // Each of the access states 0, 1 and 8 lets the sticks through.
    for (int32_t open : {0, 1, 8}) {
        sim.gearAccess = open;
        // State 8 asks for gear 5 because the earlier rounds left the generator in 3, and a
        // repeated 3 would look accepted even if the input had been ignored.
        consume(open == 8 ? 5 : 3, 2);
        EXPECT_EQ(sim.generator.rangeGear, open == 8 ? 5 : 3) << open;
        EXPECT_EQ(sim.generator.splitterGear, 2);
        EXPECT_EQ(sim.generator.rangeEngagement, 1.0);
    }
}

TEST(GeneratorDlcSimulation, AFullCampaignInputQueueDropsOnlyTheCampaignInput) {
    CampaignRig rig;
    Sim& sim = rig.Simulation();
    // One publication more than the queue holds. The refused one must not disturb the 512 already
    // waiting.
    for (uint64_t i = 1; i <= SnapshotQueue<GeneratorDlcInput>::kMaxPending + 1; ++i) {
        sim.PublishInput(i);
    }
    EXPECT_EQ(sim.GetChannel().input.PendingCount(), 512u);
    EXPECT_TRUE(rig.engine->inputChannel.Publish(1)) << "the engine's own input still goes through";
    // One state period is enough for the simulation to use up the whole backlog, so a stall does
    // not leave the controls lagging behind.
    rig.Run(1.0 / 600.0);
    EXPECT_EQ(sim.GetChannel().input.PendingCount(), 0u);
}

// ---------------------------------------------------------------------------------------------------------------
// Services
// ---------------------------------------------------------------------------------------------------------------

TEST(GeneratorDlcSimulation, MoneyStatisticsRepairsIntoDebtAndFrozenStatistics) {
    CampaignRig rig;
    Sim& sim = rig.Simulation();
    // Takes both ends of the valid range, 0 and 5, and the first value beyond either of them. An
    // unchecked -1 or 6 would write outside the array.
    for (int32_t category : {-1, 0, 5, 6}) {
        sim.AddMoneyStatistic(10.0, category);
    }
    EXPECT_EQ(sim.statistics.money[0], 10.0);
    EXPECT_EQ(sim.statistics.money[5], 10.0);
    double others = 0.0;
    for (int32_t c = 1; c < 5; ++c) {
        others += sim.statistics.money[c];
    }
    EXPECT_EQ(others, 0.0) << "categories outside 0..5 are ignored";

    sim.city.state.balance = 1000.0;
    sim.PayTankRepair();
    // A repair costs 5000 whatever the town owns: 1000 - 5000 = -4000.
    EXPECT_EQ(sim.city.state.balance, -4000.0) << "the repair is made into debt";
    EXPECT_EQ(sim.statistics.money[kLedgerRepairs], -5000.0);
    const auto repairs = rig.Posted<bridge::TankRepairTransactionEvent>();
    ASSERT_EQ(repairs.size(), 1u);
    EXPECT_EQ(repairs[0]->amount, -5000.0);

    // Freezing takes a copy. The live statistics go on counting, so the final ones still show 10
    // when the live ones reach 11.
    sim.FreezeFinalStatistics();
    sim.AddMoneyStatistic(1.0, 0);
    EXPECT_EQ(sim.finalStatistics.money[0], 10.0);
    EXPECT_EQ(sim.statistics.money[0], 11.0);
}

TEST(GeneratorDlcSimulation, PostingWithoutAHostFreesTheMessageAndWithOneQueuesIt) {
    // Posting hands the message over. Without a host there is no queue to take it, so it has to be
    // freed on the spot.
    CampaignRig detached(false);
    detached.Simulation().SendFireworks(1); // freed at once (the sanitizer build watches for a leak)
    EXPECT_TRUE(detached.Posted<bridge::FireworksEvent>().empty());

    CampaignRig rig;
    rig.Simulation().SendFireworks(2);
    const auto fireworks = rig.Posted<bridge::FireworksEvent>();
    ASSERT_EQ(fireworks.size(), 1u);
    EXPECT_EQ(fireworks[0]->stage, 2);
    EXPECT_EQ(fireworks[0]->GetMode(), nullptr);
}

TEST(GeneratorDlcSimulation, ALetterIsAnsweredOnceAndOnlyWhileItAwaitsAnAnswer) {
    CampaignRig rig(false);
    Sim& sim = rig.Simulation();
    const uint16_t sequence = sim.progress->PushLetter(Letter::Pack(3584, 0, 2, 0, 0, 1));
    // Kept as a copy, because answering changes the stored letter in place and a pointer to it
    // would show the new state in both comparisons.
    const Letter before = *sim.progress->GetLetter(sequence);
    ASSERT_TRUE(before.IsAwaiting());

    // Both numbers lie outside the letters that exist, one just past the newest and one negative.
    // The call has to notice that before it uses the letter.
    sim.RespondToLetter(sequence + 1, 2); // no such letter
    sim.RespondToLetter(-1, 2);
    EXPECT_EQ(*sim.progress->GetLetter(sequence), before);

    // 6 is 110 in binary and its lowest two bits are 10, so the answer stored is 2.
    sim.RespondToLetter(sequence, 6); // only the answer's two bits count
    const Letter answered = *sim.progress->GetLetter(sequence);
    EXPECT_EQ(answered.Answer(), 2);
    EXPECT_FALSE(answered.IsAwaiting());
    // All townspeople are told, whoever the letter concerns. The event carries the sequence, the
    // letter's id and the answer, so they can react without looking the letter up.
    for (const std::unique_ptr<wvdlc::Npc>& npc : sim.npcs) {
        ASSERT_FALSE(npc->events.empty());
        const wvdlc::NpcEvent& told = npc->events.back();
        EXPECT_EQ(told.type, wvdlc::kLetterAnswered);
        EXPECT_EQ(told.Sequence(), sequence);
        EXPECT_EQ(told.LetterId(), 3584);
        EXPECT_EQ(told.Answer(), 2);
    }

    // The number of events is noted so that the second attempt can be seen to tell nobody again.
    const size_t told = sim.npcs[0]->events.size();
    sim.RespondToLetter(sequence, 1);
    EXPECT_EQ(sim.progress->GetLetter(sequence)->Answer(), 2) << "an answered letter keeps its answer";
    EXPECT_EQ(sim.npcs[0]->events.size(), told);
}

TEST(GeneratorDlcSimulation, ScheduledOutageWindowTests) {
    CampaignRig rig(false);
    Sim& sim = rig.Simulation();
    constexpr double kStart = 100000.0;
    // A window lasts 115200 s, and both its first and its last moment belong to it.
    constexpr double kEnd = kStart + 115200.0;
    sim.outageStart = kStart;

    struct Case {
        bool planned;
        double clock;
        bool inProgress;
        bool coversT;    // IsOutageCovering(kStart + 10)
        bool coversSpan; // IsOutageCoveringSpan(kStart - 10, kEnd + 10): neither end inside
    };
    // A planned outage covers future times but is not in progress, even if the clock is past its
    // start, since the update that crosses the start is what clears the plan. Without a plan, the
    // window covers a time only while the clock is inside it.
    for (const Case c : {
             Case{true, kStart - 1.0, false, true, false},
             Case{false, kStart - 1.0, false, false, false},
             Case{false, kStart, true, true, false},
             Case{false, kEnd, true, true, false},
             Case{false, kEnd + 1.0, false, false, false},
             Case{true, kStart + 1.0, false, true, false},
         }) {
        SCOPED_TRACE(testing::Message() << c.planned << " " << c.clock);
        sim.outagePlanned = c.planned ? 1 : 0;
        sim.city.state.clock = c.clock;
        EXPECT_EQ(sim.IsOutageInProgress(), c.inProgress);
        EXPECT_EQ(sim.IsOutageCovering(kStart + 10.0), c.coversT);
        // A time after the end is not covered in any of the cases, planned or running.
        EXPECT_FALSE(sim.IsOutageCovering(kEnd + 10.0));
        EXPECT_EQ(sim.IsOutageCoveringSpan(kStart - 10.0, kEnd + 10.0), c.coversSpan);
        // The span now ends exactly on the last moment of the window. That end lies inside, so the
        // answer is the same as for a single covered time.
        EXPECT_EQ(sim.IsOutageCoveringSpan(kStart - 10.0, kEnd), c.coversT);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// The engine parts' view of the machine
// ---------------------------------------------------------------------------------------------------------------

TEST(GeneratorDlcSimulation, PartLocksHoldEngineControlsAtTheirSafeValuesAndGiveBackTheirAccess) {
    CampaignRig rig(false);
    Sim& sim = rig.Simulation();
    Varnholt& engine = *rig.engine;
    // State 1 and heat 0.7 differ from the locked values, so both the change on locking and the
    // return on unlocking can be seen.
    engine.controlStates[kSlotHeat] = 1;
    engine.target.heat = 0.7;

    sim.SetControlLock(PartControl::Heat, true);
    EXPECT_EQ(engine.controlStates[kSlotHeat], 6);
    EXPECT_EQ(engine.target.heat, 0.0);
    sim.SetControlLock(PartControl::Heat, true); // a second lock does not forget the state before the first
    sim.SetControlLock(PartControl::Heat, false);
    // The access from before the first lock comes back. Had the second call stored the state
    // again, it would have stored 6 and the control would stay locked for good.
    EXPECT_EQ(engine.controlStates[kSlotHeat], 1);

    sim.SetControlLock(PartControl::BrakeStop, true);
    // The held value depends on the control: heat goes to 0, the brake to 1.
    EXPECT_EQ(engine.target.brakeStop, 1.0);
    EXPECT_EQ(engine.controlStates[kSlotBrakeStop], 6);
}

TEST(GeneratorDlcSimulation, ThePartsModelSeesTheEnginesWearAndARepairReachesTheEngine) {
    CampaignRig rig(false);
    Sim& sim = rig.Simulation();
    Varnholt& engine = *rig.engine;

    engine.sedimentMass = 0.002; // the engine's own wear since the parts model last looked
    engine.pistonSealCondition = 0.4;
    // Asking for the engine's part values first brings the engine's own wear into them, so a part
    // is judged by its present condition and not by the one last seen.
    EnginePartParameters& parts = sim.Engine();
    EXPECT_EQ(parts.sedimentMass, 0.002);
    EXPECT_EQ(parts.sealCondition, 0.4);

    parts.sealCondition = 1.0; // a repair
    parts.exhaustSizeFactor = 1.5;
    // The parts model still holds 0.002. If the sync wrote all its values back, this new wear
    // would be lost.
    engine.sedimentMass = 0.003; // more wear meanwhile
    // The sync has to tell a value the parts model changed from one it merely read. The seal and
    // the exhaust were changed and go to the engine, the sediment was not and stays with the
    // engine.
    sim.SyncEngineParts();
    EXPECT_EQ(engine.pistonSealCondition, 1.0);
    EXPECT_EQ(engine.parameters.exhaustSizeFactor, 1.5);
    EXPECT_EQ(engine.sedimentMass, 0.003) << "the engine's wear is not undone";
}

// Each level of the water supply: the pressure the engine's feed pump delivers at, and whether it still feeds a
// boiler at 150 psi gauge with the water valve open.
TEST(GeneratorDlcSimulation, EachWaterLevelSetsThePressureTheEnginesFeedPumpDeliversAt) {
    struct Case {
        int32_t level;
        double pressurePa;
        bool feedsAt150Psi;
    };
    // The levels stand for pumps of 50, 100, 200 and 300 psi in pascals. The boiler is at 150 psi
    // above the surrounding air, so the first two cannot push water in and the last two can.
    const Case cases[] = {{0, 344737.73947547894, false},
                          {1, 689475.4789509579, false},
                          {2, 1378950.9579019158, true},
                          {3, 2068426.4368528735, true}};
    CampaignRig rig;
    Sim& sim = rig.Simulation();
    Varnholt& engine = *rig.engine;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        sim.parts->ApplyLevel(kPartWater, c.level);
        // Two state periods make sure that at least one state tick falls into the run, wherever
        // the run begins.
        rig.Run(2.0 * SimulationHost::kStatePeriodSeconds); // a state tick takes the parts' values to the engine
        EXPECT_EQ(engine.feedPump.maximumPressure, c.pressurePa);

        GasSystem& steam = engine.volumes[Varnholt::kBoilerSteam];
        // The gas system takes an absolute pressure, so the ambient pressure is added to the 150
        // psi of the gauge.
        steam.Reset(engine.parameters.ambientPressure + 150.0 * 6894.757, 400.0, {0.1, 0.9});
        // Switch and state are both cleared, so no drain left open by the run before can affect
        // the flow.
        engine.feedPump.drainSwitch = engine.feedPump.drainState = 0.0;
        engine.feedPump.waterInlet = 1.0;
        // The pump is stepped by hand for one short step. The boiler then still has the pressure
        // just set, which a longer run of the engine would change.
        engine.feedPump.Update(1.0 / 44100.0);
        EXPECT_EQ(engine.feedPump.waterFlow > 0.0, c.feedsAt150Psi) << engine.feedPump.waterFlow << " kg/s";
    }
}

// A boiler of 40 g of water at 95 degrees C left alone: once its steam space has settled (2 simulated seconds), the
// harder the difficulty the more heat its fittings lose over the next 10; the training loses no more than EASY.
TEST(GeneratorDlcSimulation, HarderDifficultiesCoolAnIdleBoilerFaster) {
    // Builds a separate rig for each setting, so the runs start alike and differ in difficulty and
    // training alone.
    const auto cooling = [](int32_t difficulty, bool training) {
        CampaignRig rig;
        Sim& sim = rig.Simulation();
        sim.difficulty = difficulty;
        sim.trainingActive = training ? 1 : 0;
        Varnholt& engine = *rig.engine;
        // 40 g divided by water's molar mass of about 18 g/mol gives about 2.2 mol.
        engine.waterMoles = 0.04 / 0.01801528;
        engine.SetWaterTemperature(368.15);
        rig.Run(2.0);
        // The reference is taken after the first two seconds, so heat that goes into settling the
        // steam space is not counted as loss.
        const double settled = engine.WaterTemperature();
        rig.Run(10.0);
        return settled - engine.WaterTemperature(); // K lost
    };
    const double easy = cooling(0, false);
    const double training = cooling(3, true);
    const double hard = cooling(2, false);
    // Guards the comparisons below: if nothing cooled, the training would pass its check with no
    // loss at all.
    EXPECT_GT(easy, 0.1) << "the boiler cools at all";
    // A margin of a tenth keeps mere rounding from passing as a real difference.
    EXPECT_GT(hard, 1.1 * easy) << "HARD " << hard << " K, EASY " << easy << " K";
    EXPECT_LE(training, easy) << "the training at EXPERT cools as EASY does";
    EXPECT_GT(cooling(3, false), hard);
}

// ---------------------------------------------------------------------------------------------------------------
// Notifications and the published state
// ---------------------------------------------------------------------------------------------------------------

TEST(GeneratorDlcSimulation, DueNotificationsAreDeliveredWithTheirNamesAndTheRestWait) {
    CampaignRig rig;
    Sim& sim = rig.Simulation();
    const double now = sim.city.state.clock;
    // Due at exactly the present moment counts as due.
    sim.QueueNotification({QueuedNotification::kIconClock, QueuedNotification::kSoundReminder, "A", "a", now});
    sim.QueueNotification({QueuedNotification::kIconMail, QueuedNotification::kSoundNewLetter, "B", "b", now + 60});
    // Kind 9 has no icon and sound 0 has no name. Such an entry must still be delivered, with
    // empty names, and not be dropped or hold up the queue.
    sim.QueueNotification({9, 0, "C", "c", now - 30});
    sim.QueueNotification(
        {QueuedNotification::kIconTaskFailed, QueuedNotification::kSoundTaskFailed, "D", "d", now - 1});

    sim.DeliverNotifications();
    auto delivered = rig.Posted<bridge::NotificationMessage>();
    // The list shrinks from A B C D to D B C, then C B, then B. After a delivery the same place
    // has to be looked at again, or the entry moved into it would wait for the next call.
    ASSERT_EQ(delivered.size(), 3u);
    // The walk moves the last entry into a delivered one's place: A, then D (moved into A's place), then C.
    EXPECT_EQ(delivered[0]->title, "A");
    EXPECT_EQ(delivered[0]->icon, "IconClock");
    EXPECT_EQ(delivered[0]->sound, "Reminder_01");
    EXPECT_EQ(delivered[1]->title, "D");
    EXPECT_EQ(delivered[1]->icon, "IconTaskFailed");
    EXPECT_EQ(delivered[1]->sound, "TaskFailed_01");
    EXPECT_EQ(delivered[2]->title, "C");
    EXPECT_EQ(delivered[2]->icon, "") << "an unknown kind has no name";
    EXPECT_EQ(delivered[2]->sound, "");
    ASSERT_EQ(sim.notifications.size(), 1u);
    EXPECT_EQ(sim.notifications[0].title, "B");

    // One minute later B is due to the second, and nothing has been added in between.
    sim.city.state.clock = now + 60;
    sim.DeliverNotifications();
    delivered = rig.Posted<bridge::NotificationMessage>();
    // The rig returns the messages posted since it was built, so the three earlier ones are
    // counted again and B is the fourth.
    ASSERT_EQ(delivered.size(), 4u);
    EXPECT_EQ(delivered[3]->icon, "IconMail");
    EXPECT_EQ(delivered[3]->sound, "NewLetter_01");
    EXPECT_TRUE(sim.notifications.empty());
}

TEST(GeneratorDlcSimulation, ThePublishedStateCarriesAccessOutageAndCableFields) {
    CampaignRig rig(false);
    Sim& sim = rig.Simulation();
    GeneratorDlcChannel& channel = sim.GetChannel();
    uint64_t t = 0;
    // Publishes and reads at the same stamp, so the returned record is the new one and not a blend
    // with the one before. It refers into the channel, so its values are checked before the next
    // call.
    const auto publish = [&]() -> const GeneratorDlcSnapshot& {
        t += 1'000'000;
        sim.PublishState(t);
        channel.ReadSnapshot(t);
        return channel.CurrentState();
    };

    // The access itself is open and the lock comes from work on the part. The snapshot merges the
    // two into one number, so whoever shows the sticks needs to look at one field.
    sim.gearAccess = 0;
    sim.gearLock = 1;
    sim.cables[2] = {300.0, 1.5, true, false};
    sim.progress->PushLetter(Letter::Pack(512, 0, 2, 0, 0, 0));
    const GeneratorDlcSnapshot& s = publish();
    EXPECT_EQ(s.gearAccess, 6) << "work on a part locks the sticks";
    EXPECT_EQ(s.cableAccess, 6);
    EXPECT_TRUE(s.tripped);
    EXPECT_FALSE(s.outage) << "never powered yet";
    EXPECT_FALSE(s.gridConnected);
    // The one cable added here does not complete a row, since 1 is still missing, so the published
    // grid stays dead.
    EXPECT_EQ(s.gridVoltage, 0.0);
    EXPECT_EQ(s.runningCostPerJoule, 0.0);
    EXPECT_TRUE(s.cables[2].connected);
    EXPECT_EQ(s.cables[2].temperature, 300.0);
    EXPECT_EQ(s.cables[2].health, 1.5);
    ASSERT_EQ(s.letters.size(), 1u);
    EXPECT_EQ(s.letters[0].Id(), 512);
    EXPECT_TRUE(s.canScheduleOutage);
    // The start is still the sentinel, so plain arithmetic would give a huge negative number. The
    // published time must be 0 when no window is running.
    EXPECT_EQ(s.outageEndsIn, 0.0) << "no outage start yet";

    struct Case {
        bool planned;
        double startOffset; // outage start - clock
        double cooldown;
        bool canSchedule;
        bool inProgress;
        double endsIn;
        double startsIn;
        double shownCooldown;
    };
    for (const Case c : {
             // In turn a plan 500 s ahead, a window that began 100 s ago and one that is over. The
             // second has 115200 - 100 = 115100 s left, and the third began 200000 s ago, so it
             // has ended and a new outage may be scheduled.
             Case{true, 500.0, 0.0, false, false, 0.0, 500.0, 0.0},
             Case{false, -100.0, 50.0, false, true, 115100.0, 0.0, 50.0},
             Case{false, -200000.0, 0.0, true, false, 0.0, 0.0, 0.0},
         }) {
        SCOPED_TRACE(c.startOffset);
        sim.outagePlanned = c.planned ? 1 : 0;
        // Starts are given relative to the clock, so the expected times do not depend on when a
        // new campaign begins.
        sim.outageStart = sim.city.state.clock + c.startOffset;
        sim.outageCooldown = c.cooldown;
        const GeneratorDlcSnapshot& o = publish();
        EXPECT_EQ(o.canScheduleOutage, c.canSchedule);
        EXPECT_EQ(o.outagePlanned, c.planned);
        EXPECT_EQ(o.outageInProgress, c.inProgress);
        EXPECT_DOUBLE_EQ(o.outageEndsIn, c.endsIn);
        EXPECT_DOUBLE_EQ(o.outageStartsIn, c.startsIn);
        EXPECT_EQ(o.outageCooldown, c.shownCooldown);
    }

    // The town was also tripped in the first snapshot, but it did not count as an outage because
    // power had never been on. With that flag cleared the same trip does.
    sim.tripped = 1;
    sim.neverPowered = 0;
    EXPECT_TRUE(publish().outage);
}

// ---------------------------------------------------------------------------------------------------------------
// Save section
// ---------------------------------------------------------------------------------------------------------------

// The campaign's section, and with an engine the engine's after it, in the order the campaign mode writes them.
Serializer Save(Sim& sim, int32_t version = Serializer::kCurrentVersion, Varnholt* engine = nullptr) {
    // Loading must use the same order and be given an engine exactly when saving was, since the
    // engine's section simply follows the campaign's.
    Serializer out;
    out.BeginWrite(1, version);
    sim.Serialize(&out);
    if (engine != nullptr) {
        engine->Serialize(&out);
    }
    return out;
}

void Load(const Serializer& file, Sim& sim, Varnholt* engine = nullptr) {
    Serializer in;
    in.SetData(file.Data(), file.Size());
    in.BeginRead();
    sim.Serialize(&in);
    if (engine != nullptr) {
        engine->Serialize(&in);
    }
    EXPECT_FALSE(in.HasFailed());
    // A reader that skips or adds a field may still finish without an error. Comparing the
    // position with the size catches that.
    EXPECT_EQ(in.position, file.Size()) << "the whole section read";
}

// The engine's part-dependent values are not in the campaign's section: a loaded campaign applies its installed
// levels again, so an upgrade bought before saving still acts after loading.
TEST(GeneratorDlcSimulationSave, ALoadedCampaignsUpgradesActOnItsEngine) {
    // Declared outside the block so that the first rig is gone before the second is built. The
    // upgrades can then come from the file alone.
    Serializer file;
    {
        CampaignRig rig(false);
        Sim& sim = rig.Simulation();
        for (int32_t part : {kPartWater, kPartBoilerInsulation, kPartPistonSeal}) {
            // Owning, installing and applying are separate steps. The first two are what a save
            // can restore, the third sets the values they lead to.
            sim.parts->parts[part].owned[2] = true;
            sim.parts->parts[part].installedLevel = 2;
            sim.parts->ApplyLevel(part, 2);
        }
        file = Save(sim);
    }
    CampaignRig rig;
    Load(file, rig.Simulation());
    // The restored levels reach the engine at a state tick, so the rig has to run before the
    // engine is checked.
    rig.Run(2.0 * SimulationHost::kStatePeriodSeconds);
    const Varnholt& engine = *rig.engine;
    EXPECT_EQ(engine.feedPump.maximumPressure, 1378950.9579019158) << "200 psi pump";
    EXPECT_EQ(engine.parameters.boilerInsulation, 0.9);
    EXPECT_EQ(engine.parameters.sealClearanceFactor, 0.09) << "the seal's leak";
    // The installed seal scales the base rate of 0.0035 by 0.4, which makes 0.0014.
    EXPECT_EQ(engine.parameters.sealWearRate, 0.0035 * 0.4) << "the seal's coefficient";
}

TEST(GeneratorDlcSimulationSave, ARoundTripKeepsTheCampaignAndSavingChangesNothingLive) {
    CampaignRig rig(false);
    Sim& sim = rig.Simulation();
    // The values set here differ from those of a new campaign, so a field missing from the section
    // would show its default after loading.
    sim.difficulty = 1;
    sim.billTimer = 123.0;
    sim.tripTimer = 0.5; // counting down to a trip
    sim.recoverTimer = 0.25;
    // Slot 70 lies near the end of the 72 slots, beyond the 24 an older file has, so it shows that
    // the current version stores the whole day.
    sim.historyRevenue[70] = 9.0;
    sim.cables[1] = {310.0, 0.75, true, false};
    sim.statistics.plannedOutages = 3;
    sim.finalStatistics.poweredTime = 77.0;
    sim.storyFlagC = 1;
    sim.QueueNotification({2, 1, "Title", "Text", 4000.0});
    // The input record is part of the section as well, though it lives in the channel. It is the
    // current record that is saved, not the staging one.
    sim.GetChannel().CurrentInput().pricePremium = -0.5;

    const Serializer file = Save(sim);
    EXPECT_EQ(sim.tripTimer, 0.5) << "saving writes a floored copy";
    EXPECT_EQ(sim.recoverTimer, 0.25);

    CampaignRig other(false);
    Sim& loaded = other.Simulation();
    Load(file, loaded);
    EXPECT_EQ(loaded.difficulty, 1);
    EXPECT_EQ(loaded.billTimer, 123.0);
    // The timers were at 0.5 and 0.25 when saved and come back at their floors of 2 and 1, so a
    // loaded campaign has the full time before a trip again.
    EXPECT_EQ(loaded.tripTimer, 2.0);
    EXPECT_EQ(loaded.recoverTimer, 1.0);
    EXPECT_EQ(loaded.historyRevenue[70], 9.0);
    EXPECT_EQ(loaded.cables[1].temperature, 310.0);
    EXPECT_EQ(loaded.cables[1].health, 0.75);
    EXPECT_TRUE(loaded.cables[1].connected);
    EXPECT_TRUE(loaded.cables[0].connected);
    EXPECT_EQ(loaded.statistics.plannedOutages, 3);
    EXPECT_EQ(loaded.finalStatistics.poweredTime, 77.0);
    EXPECT_EQ(loaded.storyFlagC, 1);
    ASSERT_EQ(loaded.notifications.size(), 1u);
    EXPECT_EQ(loaded.notifications[0].title, "Title");
    EXPECT_EQ(loaded.notifications[0].iconKind, 2);
    EXPECT_EQ(loaded.notifications[0].due, 4000.0);
    EXPECT_EQ(loaded.GetChannel().CurrentInput().pricePremium, -0.5);
}

TEST(GeneratorDlcSimulationSave, AVersion65FileHoldsOneThirdOfTheDaysHistory) {
    CampaignRig rig(false);
    Sim& sim = rig.Simulation();
    for (int32_t slot = 0; slot < Sim::kHistorySlots; ++slot) {
        // The energy depends on the slot, so a shifted or reordered history would show, which
        // equal values could not reveal.
        sim.historyEnergy[slot] = 1.0 + slot;
        sim.historyFuelCost[slot] = 2.0;
        sim.historyRevenue[slot] = 3.0;
        sim.historyReserved[slot] = 4.0;
    }
    CampaignRig other(false);
    Sim& loaded = other.Simulation();
    Load(Save(sim, 65), loaded);
    for (int32_t slot = 0; slot < Sim::kHistorySlots; ++slot) {
        SCOPED_TRACE(slot);
        // Slots 0 to 23 are in the file and the other 48 must read as 0. Slot 23 comes back as 24,
        // for example, and slot 24 as 0.
        const bool stored = slot < 24;
        EXPECT_EQ(loaded.historyEnergy[slot], stored ? 1.0 + slot : 0.0);
        EXPECT_EQ(loaded.historyFuelCost[slot], stored ? 2.0 : 0.0);
        EXPECT_EQ(loaded.historyRevenue[slot], stored ? 3.0 : 0.0);
        EXPECT_EQ(loaded.historyReserved[slot], stored ? 4.0 : 0.0);
    }
}

TEST(GeneratorDlcSimulationSave, ACorruptNotificationTagFailsTheWholeSection) {
    CampaignRig rig(false);
    Sim& sim = rig.Simulation();
    // Differs from the 0 of a new campaign, so the check at the end can tell whether any of the
    // damaged file was used.
    sim.billTimer = 500.0;
    sim.QueueNotification({0, 3, "Done", "", 0.0});
    const Serializer file = Save(sim);

    // The bytes are copied because the tag is changed in place and the archive's own data is to
    // stay as written.
    std::vector<uint8_t> bytes(file.Data(), file.Data() + file.Size());
    const std::string tag = "_NOTIF_";
    const auto found = std::search(bytes.begin(), bytes.end(), tag.begin(), tag.end());
    // Without a match the write below would go past the end of the buffer.
    ASSERT_NE(found, bytes.end());
    *(found + 1) = 'X';

    CampaignRig other(false);
    Sim& loaded = other.Simulation();
    // The archive is read by hand here, as the Load helper expects a file that reads without
    // failing.
    Serializer in;
    in.SetData(bytes.data(), bytes.size());
    in.BeginRead();
    loaded.Serialize(&in);
    EXPECT_TRUE(in.HasFailed());
    // The bad tag is enough to refuse the rest as well: values are taken over after the whole
    // section has been read, so a campaign is not left half loaded.
    EXPECT_EQ(loaded.billTimer, 0.0) << "nothing of the section was taken over";
    EXPECT_TRUE(loaded.notifications.empty());
}

// The campaign's save carries the generator's record as the generator sandbox does, and the engine's after its own.
// Each row plants values the archive accepts; the save is read before the campaign goes on the host, as the mode
// change does. The restored engine's gases and sediment are physical and stay so at every state tick of five simulated
// seconds (a gas or a sediment with next to no heat capacity swings between 0 K and a runaway from one sample to the
// next), and then the rotor and the angle the campaign shows are finite.
TEST(GeneratorDlcSimulationSave, PlantedSavesLoadBoundedAndRunOnFinite) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table must not capture anything and get
        // the rig as their argument.
        void (*plant)(CampaignRig&);
    };
    const Case cases[] = {
        {"rotor turning at the largest double",
         [](CampaignRig& r) { r.Simulation().generator.rotor.angularVelocity = DBL_MAX; }},
        // The boiler repaired (a new campaign's is burst, and its hole lets the air in) and the burner lit.
        {"boiler gas at its floor in the least steam space, the vessel empty",
         [](CampaignRig& r) {
             Varnholt& engine = *r.engine;
             engine.burst = 0;
             engine.burstIntensity = 0.0;
             // The heat is set in the target, the current value and the input record alike. If one
             // of them kept its old value, it could put the burner out again.
             engine.target.heat = engine.current.heat = engine.inputChannel.InterpolatedRecord().heat = 1.0;
             PlantGasFloorBesideAnEmptyVessel(engine);
         }},
        // The engine's record says no insulation, as the parts model leaves it while the insulation part is out; the
        // loaded campaign fits its installed level again before the first step.
        {"dissolved minerals in a trace of water over a bare bottom, uninsulated",
         [](CampaignRig& r) { PlantMineralsInATraceOfWater(*r.engine); }},
        {"the lightest sediment kept, cold in a trace of water, uninsulated",
         [](CampaignRig& r) { PlantLightestSedimentColdInATraceOfWater(*r.engine); }},
    };
    for (const Case& c : cases) {
        Serializer file;
        {
            // This rig has no host, so the planted state is saved exactly as it was set, before
            // any step can change it.
            CampaignRig saved(false);
            c.plant(saved);
            file = Save(saved.Simulation(), Serializer::kCurrentVersion, saved.engine.get());
        }
        CampaignRig rig(false);
        Load(file, rig.Simulation(), rig.engine.get());
        // Checked once before any time passes, so a fault in restoring is told apart from one that
        // appears while running.
        EXPECT_TRUE(BoilerIsPhysical(*rig.engine)) << c.name << ": as restored";
        // The host is attached after loading. The first step it takes then already works on the
        // restored state.
        rig.Attach();
        int ticks = 0;
        // 3000 state ticks of 1/600 s make the five seconds. The loop stops at the first bad tick,
        // so the message below gives the moment it went wrong, and a state that is bad for one
        // tick is not missed.
        for (; ticks < 3000 && BoilerIsPhysical(*rig.engine); ++ticks) {
            rig.Run(SimulationHost::kStatePeriodSeconds);
        }
        EXPECT_TRUE(BoilerIsPhysical(*rig.engine)) << c.name << ": after " << ticks << " state ticks";
        const qor_scs::RigidBody& rotor = rig.Simulation().generator.rotor;
        // A speed of DBL_MAX overflows to infinity as soon as it is multiplied up, and the angle
        // follows it. Both being finite shows that the loaded speed was bounded.
        EXPECT_TRUE(std::isfinite(rotor.angularVelocity) && std::isfinite(rotor.angle)) << c.name;
        // The published copy is checked too, because the snapshot works out its own angle and
        // speed from the rotor.
        EXPECT_TRUE(std::isfinite(rig.State().generator.rotorAngle) && std::isfinite(rig.State().generatorSpeed))
            << c.name;
    }
}

} // namespace
} // namespace campaign
