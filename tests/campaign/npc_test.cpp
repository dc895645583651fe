// The townsperson base: on its own (no campaign world) the event queue's timing, deferral and overflow rule, the
// in-flight view of a tick, the per-sample hook, regard drift and losses and the save round trip; in the set-up
// campaign the delivery of letters into the Mailbox, the letter and clock queries and the boiler watch.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "archive_round_trip.h"
#include "campaign/campaign_progress.h"
#include "campaign/npc.h"
#include "campaign_rig.h"

namespace campaign::wvdlc {
namespace {

// The three types must differ from the base's own, such as kResumed and kLetterDelivered, because
// the tests tell events apart by number alone.
constexpr uint16_t kTimer = kFirstScriptEvent;
constexpr uint16_t kFollowUp = kFirstScriptEvent + 1;
constexpr uint16_t kFiller = kFirstScriptEvent + 2;

// Records every handled event; defers the types in `deferred`; when it handles `spawnOn` it queues a kFollowUp.
class ScriptedNpc : public Npc {
public:
    // Starts at regard 0.75, given as 3 quarters. Without a simulation the base runs alone, and
    // losses of regard then count as if the difficulty were not chosen.
    explicit ScriptedNpc(GeneratorDlcSimulation* simulation = nullptr) : Npc(3, 3, 8.0, 23.0, 2.0, simulation) {}

    bool HandleEvent(NpcEvent& event, bool forced) override {
        // Noted before anything else, so a deferred event leaves a record for each time it is
        // offered and the order of the list is the order of handling.
        handled.push_back({event.type, event.delay, forced});
        if (event.type == spawnOn) {
            PushEvent(kFollowUp, 1000.0);
        }
        // What the handler sees in the middle of a tick is stored here and checked afterwards,
        // since the queue looks different once the tick is over.
        if (event.type == probeOn) {
            probeSawWaiting = HasEvent(probeFor);
            probePushed = PushEventUnique(probeFor, 0.0) != nullptr;
        }
        for (uint16_t type : deferred) {
            if (type == event.type) {
                // False asks the base to keep the event and offer it again; true lets it go. A
                // forced call drops the event in any case.
                return false;
            }
        }
        return true;
    }
    void Update64(double realSeconds) override { hookSeconds.push_back(realSeconds); }

    struct Handled {
        uint16_t type;
        double delay;
        bool forced;
    };
    std::vector<Handled> handled;
    std::vector<uint16_t> deferred;
    std::vector<double> hookSeconds;
    // 0xFFFF matches no type the tests queue, so spawning and probing stay off until a test sets
    // them.
    uint16_t spawnOn = 0xFFFF;
    uint16_t probeOn = 0xFFFF;
    uint16_t probeFor = 0xFFFF;
    bool probeSawWaiting = false;
    bool probePushed = false;
};

// A townsperson whose queue holds exactly these delays (type kFiller), nothing handled yet.
void FillQueue(ScriptedNpc& npc, const std::vector<double>& delays) {
    // Construction has already queued a kResumed, which would take up a place. Pass at most
    // kMaxEvents delays, or the pushes below already force events out.
    npc.events.clear();
    for (double delay : delays) {
        npc.PushEvent(kFiller, delay);
    }
}

TEST(NpcTest, ConstructionQueuesResumedAndSetsRegardInQuarters) {
    ScriptedNpc npc;
    EXPECT_DOUBLE_EQ(npc.regard, 0.75);
    ASSERT_EQ(npc.events.size(), 1u);
    EXPECT_EQ(npc.events[0].type, kResumed);
    // The queued event has no time left to wait, so the first tick hands it out; it is accepted
    // and therefore gone.
    npc.Tick(300.0);
    ASSERT_EQ(npc.handled.size(), 1u);
    EXPECT_EQ(npc.handled[0].type, kResumed);
    EXPECT_TRUE(npc.events.empty());
}

TEST(NpcTest, EventsWaitTheirDelayAndDeferredOnesAreOfferedEveryTick) {
    ScriptedNpc npc;
    npc.events.clear();
    npc.PushEvent(kTimer, 600.0);
    npc.PushEvent(kFollowUp, 0.0);
    npc.deferred = {kFollowUp};

    npc.Tick(300.0);
    ASSERT_EQ(npc.handled.size(), 1u) << "the delay-0 event comes at the next tick; the timer still waits";
    EXPECT_EQ(npc.handled[0].type, kFollowUp);
    // The timer goes from 600 to 300 at the first tick and to 0 here, which is enough for it to be
    // handled. The third tick proves that it does not come back.
    npc.Tick(300.0);
    npc.Tick(300.0);
    int timerCalls = 0;
    int deferredCalls = 0;
    for (const auto& h : npc.handled) {
        timerCalls += h.type == kTimer ? 1 : 0;
        deferredCalls += h.type == kFollowUp ? 1 : 0;
        // Forced is kept for a full queue; an event whose time has come in a tick is offered
        // without it and may be deferred.
        EXPECT_FALSE(h.forced);
    }
    EXPECT_EQ(timerCalls, 1) << "600 s are used up at the second tick";
    EXPECT_EQ(deferredCalls, 3) << "a deferred event is offered again at every tick";
    EXPECT_TRUE(npc.HasEvent(kFollowUp));
    EXPECT_FALSE(npc.HasEvent(kTimer));
}

TEST(NpcTest, OverflowHandlesTheEarliestEventForcedAndDropsIt) {
    struct Case {
        const char* name;
        std::vector<double> first; // delays at the head of the queue; the rest are 10000
        size_t chosen;             // index into the whole queue of the event handled early
    };
    // The smallest delay wins, and of equal ones the later. A delay of exactly zero beats even a
    // smaller one: in {50, 0, -20, 0} the event at index 1 is taken, neither the -20 nor the
    // second zero. Without a zero the most negative goes first, as -900 does before -300.
    const Case cases[] = {
        {"smallest delay, not yet run out", {500.0, 300.0, 900.0}, 1},
        {"later of two equal smallest delays", {700.0, 200.0, 200.0, 800.0}, 2},
        {"first delay of exactly zero", {50.0, 0.0, -20.0, 0.0}, 1},
        {"most overdue deferred event", {-300.0, 40.0, -900.0}, 2},
    };
    for (const Case& c : cases) {
        ScriptedNpc npc;
        std::vector<double> delays = c.first;
        // Fills the queue to its limit with delays far above those at the head, so the choice
        // falls among the values of the case.
        delays.resize(Npc::kMaxEvents, 10000.0);
        FillQueue(npc, delays);
        // All the events share one type, so the payload marks the chosen one and lets the loop
        // below find it if it was kept.
        npc.events[c.chosen].SetInt32At(0, 4242);

        // The newcomer does not compete: its 5 s is less than the 300 s of the first case, yet an
        // event already in the queue is handled.
        npc.PushEvent(kTimer, 5.0);
        ASSERT_EQ(npc.handled.size(), 1u) << c.name;
        EXPECT_TRUE(npc.handled[0].forced) << c.name;
        EXPECT_EQ(npc.handled[0].delay, delays[c.chosen]) << c.name;
        ASSERT_EQ(npc.events.size(), Npc::kMaxEvents) << c.name;
        EXPECT_EQ(npc.events.back().type, kTimer) << c.name;
        for (const NpcEvent& event : npc.events) {
            EXPECT_NE(event.Int32At(0), 4242) << c.name << ": the handled event is dropped";
        }
        // The others keep their order.
        delays.erase(delays.begin() + static_cast<std::ptrdiff_t>(c.chosen));
        // Without the chosen delay the list is one short of the limit, which matches the queue up
        // to the new event at its back.
        for (size_t i = 0; i < delays.size(); ++i) {
            EXPECT_EQ(npc.events[i].delay, delays[i]) << c.name << " entry " << i;
        }
    }
}

// A forced handler that queues its next step (a training chain does) must not lose it.
TEST(NpcTest, EventsQueuedByAForcedHandlerAreKept) {
    ScriptedNpc npc;
    std::vector<double> delays(Npc::kMaxEvents);
    // Rising delays make the order of early handling certain: after the zero at index 0 the
    // smallest is the 11 at index 1.
    for (size_t i = 0; i < delays.size(); ++i) {
        delays[i] = 10.0 + static_cast<double>(i);
    }
    delays[0] = 0.0;
    FillQueue(npc, delays);
    npc.events[0].type = kTimer;
    npc.spawnOn = kTimer;

    // The full queue forces kTimer, whose handler queues kFollowUp and fills the freed place. The
    // filler with delay 11 must go as well before kResumed fits, and the queue ends exactly at its
    // limit.
    npc.PushEvent(kResumed, 50000.0);

    ASSERT_EQ(npc.handled.size(), 2u) << "the follow-up refilled the queue, so one more event went early";
    EXPECT_EQ(npc.handled[0].type, kTimer);
    EXPECT_EQ(npc.handled[1].type, kFiller);
    EXPECT_EQ(npc.handled[1].delay, 10.0 + 1.0);
    EXPECT_TRUE(npc.HasEvent(kFollowUp));
    EXPECT_TRUE(npc.HasEvent(kResumed));
    EXPECT_EQ(npc.events.size(), Npc::kMaxEvents);
}

// A script that queues a new event from every forced handling cannot hang the queue.
TEST(NpcTest, OverflowEndsWhenEveryForcedHandlerRefillsTheQueue) {
    ScriptedNpc npc;
    FillQueue(npc, std::vector<double>(Npc::kMaxEvents, 0.0));
    for (NpcEvent& event : npc.events) {
        event.type = kFollowUp;
    }
    npc.spawnOn = kFollowUp;
    npc.PushEvent(kTimer, 0.0);
    // Forcing stops after kMaxEvents handlings. By then the delay-0 events are all gone, replaced
    // by as many follow-ups with delay 1000.
    EXPECT_EQ(npc.handled.size(), Npc::kMaxEvents);
    EXPECT_TRUE(npc.HasEvent(kTimer)) << "the new event is queued all the same";
    // The limit is not absolute: when handlers keep refilling the queue, the new event is added on
    // top and the queue holds one more than kMaxEvents.
    EXPECT_EQ(npc.events.size(), Npc::kMaxEvents + 1);
}

TEST(NpcTest, HandlersSeeEventsStillWaitingInTheCurrentTick) {
    ScriptedNpc npc;
    npc.events.clear();
    npc.PushEvent(kTimer, 0.0);
    npc.PushEvent(kFollowUp, 900.0); // moved in flight, not yet looked at when kTimer is handled
    npc.probeOn = kTimer;
    npc.probeFor = kFollowUp;
    npc.Tick(300.0);
    EXPECT_TRUE(npc.probeSawWaiting);
    EXPECT_FALSE(npc.probePushed) << "queue-unique refuses a type waiting in flight";
    // Only the original kFollowUp is left, back in the queue after the tick; a second one here
    // would mean the unique push had missed it.
    EXPECT_EQ(npc.events.size(), 1u);
    EXPECT_FALSE(npc.HasEvent(kTimer));
}

TEST(NpcTest, PerSampleHookRunsOnTheFirstCallAndEvery64th) {
    ScriptedNpc npc;
    for (int i = 0; i < 130; ++i) {
        npc.Update(0.5);
    }
    // Calls 1, 65 and 129 run the hook. Each gets 64 × 0.5 = 32 s, even the first, when only one
    // sample has gone by.
    EXPECT_EQ(npc.hookSeconds, (std::vector<double>{32.0, 32.0, 32.0}));
    EXPECT_EQ(npc.frameCounter, 130 % 64);
}

TEST(NpcTest, RegardDriftsTowardNeutralAtTheRateOfItsSide) {
    struct Case {
        double regard;
        double period;
    };
    // Below neutral the period is 259200 s (3 days), otherwise 864000 s (10 days), so a poor
    // regard recovers faster than a good one fades.
    for (const Case& c : {Case{0.2, 259200.0}, Case{0.8, 864000.0}, Case{0.5, 864000.0}}) {
        ScriptedNpc npc;
        npc.regard = c.regard;
        npc.Tick(300.0);
        // The weight is worked out in float like the value it is compared with; in double the
        // result would differ by more than EXPECT_DOUBLE_EQ allows. For 0.2 it is 300 / 259500,
        // about 0.00116, which moves regard by 0.3 × 0.00116 to 0.20035.
        const float k = static_cast<float>(300.0 / (c.period + 300.0));
        const double expected = static_cast<double>(1.0f - k) * c.regard + static_cast<double>(k) * 0.5;
        EXPECT_DOUBLE_EQ(npc.regard, expected) << c.regard;
    }
    ScriptedNpc low;
    low.regard = 0.2;
    low.Tick(300.0);
    EXPECT_NEAR(low.regard, 0.20035, 5e-6);
}

TEST(NpcTest, LossesAreScaledAndRegardStaysInRange) {
    ScriptedNpc npc; // no campaign: the difficulty is not yet chosen, losses count 80 %
    npc.regard = 0.5;
    // A loss of 0.1 counts 0.08, from 0.5 to 0.42.
    npc.AdjustRelationship(-0.1);
    EXPECT_NEAR(npc.regard, 0.42, 1e-12);
    npc.AdjustRelationship(0.3);
    EXPECT_NEAR(npc.regard, 0.72, 1e-12) << "gains are never scaled";
    npc.AdjustRelationship(5.0);
    EXPECT_EQ(npc.regard, 1.0);
    npc.AdjustRelationship(-5.0);
    EXPECT_EQ(npc.regard, 0.0);
    // If it were added, NaN would stay in regard for good, since every later sum would be NaN too.
    npc.AdjustRelationship(std::nan(""));
    EXPECT_EQ(npc.regard, 0.0) << "a non-finite change is ignored";
}

TEST(NpcTest, SaveRestoresQueueAndLettersAndResumesOnlyWhenNoneWasSaved) {
    ScriptedNpc npc;
    npc.Tick(300.0); // handles the construction's Resumed
    // 0.3125 is 5/16 and exact in binary, so it can be compared for equality after the round trip.
    npc.regard = 0.3125;
    npc.boilerBrokenSeen = true;
    NpcEvent* timer = npc.PushEvent(kTimer, 4500.0);
    // The payload is written through the returned pointer at once, before another push can move
    // the queue's elements.
    timer->SetInt32At(8, -77);
    npc.SendLetter(86400.0, 1030, 2550, 2);
    npc.SendLetter(600.0, 1031, -100, 0);
    const std::vector<NpcEvent> eventsBefore = npc.events;
    const std::vector<uint8_t> bytes = SavedRecord(npc);
    EXPECT_EQ(npc.events.size(), eventsBefore.size()) << "saving queues nothing";

    ScriptedNpc loaded;
    ASSERT_FALSE(LoadRecordFailed(loaded, bytes));
    EXPECT_EQ(loaded.regard, 0.3125);
    EXPECT_TRUE(loaded.boilerBrokenSeen);
    // The loaded person had a kResumed of its own from construction. Two events with the timer
    // first show that the saved queue replaces the old one and that the new kResumed is added at
    // its end.
    ASSERT_EQ(loaded.events.size(), 2u);
    EXPECT_EQ(loaded.events[0].type, kTimer);
    EXPECT_EQ(loaded.events[0].delay, 4500.0);
    EXPECT_EQ(loaded.events[0].Int32At(8), -77);
    EXPECT_EQ(loaded.events[1].type, kResumed) << "none was saved, so the load queues one";
    ASSERT_EQ(loaded.pendingLetters.size(), 2u);
    EXPECT_EQ(loaded.pendingLetters[0].id, 1030);
    EXPECT_EQ(loaded.pendingLetters[0].reward, 2550);
    EXPECT_EQ(loaded.pendingLetters[0].responseType, 2);
    EXPECT_EQ(loaded.pendingLetters[0].delay, 86400.0);
    // A pending letter keeps its negative reward as given; the amount is only clamped when the
    // letter is packed on delivery.
    EXPECT_EQ(loaded.pendingLetters[1].reward, -100);

    // A saved Resumed is not doubled.
    ScriptedNpc again;
    // The loaded queue now holds a kResumed, so this record contains one and the load must not add
    // another.
    ASSERT_FALSE(LoadRecordFailed(again, SavedRecord(loaded)));
    int resumed = 0;
    for (const NpcEvent& event : again.events) {
        resumed += event.type == kResumed ? 1 : 0;
    }
    EXPECT_EQ(resumed, 1);
}

TEST(NpcTest, TruncatedSaveChangesNothing) {
    ScriptedNpc npc;
    npc.PushEvent(kTimer, 900.0);
    npc.regard = 0.9;
    std::vector<uint8_t> bytes = SavedRecord(npc);
    bytes.resize(bytes.size() - 10);

    ScriptedNpc target;
    target.regard = 0.1;
    // With the kResumed from construction the target holds two events; both must survive, and the
    // 0.9 of the cut record must not reach regard.
    target.PushEvent(kFollowUp, 3.0);
    const size_t before = target.events.size();
    EXPECT_TRUE(LoadRecordFailed(target, bytes));
    EXPECT_EQ(target.regard, 0.1);
    EXPECT_EQ(target.events.size(), before);
    EXPECT_TRUE(target.HasEvent(kFollowUp));
}

// ----------------------------------------------------------------------------------------------------------------
// In the campaign
// ----------------------------------------------------------------------------------------------------------------

class NpcWorldTest : public ::testing::Test {
protected:
    // The index is the place in the simulation's list, whereas letter ids are built from npc.id.
    Npc& Person(int index) { return *rig.Simulation().npcs[static_cast<size_t>(index)]; }
    CampaignProgress& Progress() { return *rig.Simulation().progress; }
    // Only the clock is changed: no tick runs, so the delays of queued events and pending letters
    // stay as they are.
    void SetClock(double seconds) { rig.Simulation().city.state.clock = seconds; }

    CampaignRig rig{false};
};

constexpr double kDay = 86400.0;

TEST_F(NpcWorldTest, DeliveredLetterIsPackedWithRegardDayAndClampedReward) {
    struct Case {
        int npc;
        double regard;
        int32_t reward;
        int32_t responseType;
        int32_t mood;
        uint32_t hundreds;
    };
    // Rewards are stored in whole hundreds from 0 to 1023: 2550 becomes 25, 200000 would be 2000
    // and is cut to 1023, -100 becomes 0. Response type 9 keeps its low three bits and reads 1.
    // The weather office has mood 5 whatever its regard.
    const Case cases[] = {
        {GeneratorDlcSimulation::kTobiah, 0.75, 2550, 2, 3, 25},
        {GeneratorDlcSimulation::kTobiah, 0.6, 200000, 9, 2, 1023}, // response type kept to its 3 bits
        {GeneratorDlcSimulation::kOberic, 0.1, -100, 0, 0, 0},
        {GeneratorDlcSimulation::kWeatherOffice, 0.9, 102300, 1, 5, 1023},
    };
    SetClock(70000.0 * kDay + 3600.0); // day 70000 is stored modulo 65536
    for (const Case& c : cases) {
        Npc& npc = Person(c.npc);
        npc.regard = c.regard;
        npc.events.clear();
        // Each sender owns 512 ids starting at id × 512, so a sender with id 3 gets 1543 here.
        const int32_t letterId = npc.id * 512 + 7;
        npc.SendLetterNow(letterId, c.reward, c.responseType);
        npc.Tick(Npc::kTickSeconds);

        EXPECT_TRUE(npc.pendingLetters.empty());
        const Letter& letter = Progress().mailbox.back();
        EXPECT_EQ(letter.Id(), letterId);
        EXPECT_EQ(letter.Sender(), npc.id);
        EXPECT_EQ(letter.RewardHundreds(), c.hundreds) << c.reward;
        EXPECT_EQ(letter.Mood(), c.mood) << c.regard;
        EXPECT_EQ(letter.ResponseType(), c.responseType & 7);
        // 70000 - 65536 = 4464, the day as the letter's field holds it.
        EXPECT_EQ(letter.Day(), 70000u - 65536u);
        EXPECT_LT(letter.Variant(), 16);
        EXPECT_TRUE(letter.IsAwaiting());
        EXPECT_FALSE(letter.IsRead() || letter.IsClaimed());
        // The sender alone hears of it, with the number and id.
        ASSERT_FALSE(npc.events.empty());
        // Told by number as well as id, because the same letter id may be delivered more than
        // once.
        const NpcEvent& told = npc.events.back();
        EXPECT_EQ(told.type, kLetterDelivered);
        EXPECT_EQ(told.Sequence(), letter.Sequence());
        EXPECT_EQ(told.LetterId(), letterId);
    }
    EXPECT_EQ(Progress().mailbox.size(), 4u);
}

TEST_F(NpcWorldTest, FullPendingListDeliversTheLetterClosestToItsTimeAtOnce) {
    Npc& npc = Person(GeneratorDlcSimulation::kFeodor);
    for (int32_t i = 0; i < static_cast<int32_t>(Npc::kMaxPendingLetters); ++i) {
        // Two letters tie at 50 s; the rest wait 1000 s or more, so only the tie rule decides
        // which one goes.
        const double delay = i == 5 || i == 9 ? 50.0 : 1000.0 + i;
        npc.SendLetter(delay, 2048 + i, 0, 0);
    }
    EXPECT_TRUE(Progress().mailbox.empty());
    // The list is full, so one letter is delivered inside this call, without a tick. Of equal
    // delays the later entry goes, the same rule as for events.
    npc.SendLetter(20000.0, 2100, 0, 0);
    ASSERT_EQ(Progress().mailbox.size(), 1u);
    EXPECT_EQ(Progress().mailbox[0].Id(), 2048 + 9) << "the later of the two closest";
    ASSERT_EQ(npc.pendingLetters.size(), Npc::kMaxPendingLetters);
    EXPECT_EQ(npc.pendingLetters.back().id, 2100);
    EXPECT_EQ(npc.pendingLetters[5].id, 2048 + 5);
    // Letter 9 has left, so the entries behind it have each moved up one place.
    EXPECT_EQ(npc.pendingLetters[9].id, 2048 + 10);
}

TEST_F(NpcWorldTest, PendingLettersAreDeliveredWhenTheirDelayRunsOut) {
    Npc& npc = Person(GeneratorDlcSimulation::kQor);
    npc.SendLetter(600.0, 3584, 0, 0);
    npc.SendLetter(301.0, 3585, 0, 0);
    npc.SendLetterNow(3586, 0, 0);
    npc.Tick(Npc::kTickSeconds);
    ASSERT_EQ(Progress().mailbox.size(), 1u);
    EXPECT_EQ(Progress().mailbox[0].Id(), 3586);
    // After the first tick 300 s and 1 s were left. Now both run out, and 3584 still comes first
    // although 3585 is the more overdue.
    npc.Tick(Npc::kTickSeconds);
    ASSERT_EQ(Progress().mailbox.size(), 3u);
    EXPECT_EQ(Progress().mailbox[1].Id(), 3584) << "delivered in list order within a tick";
    EXPECT_EQ(Progress().mailbox[2].Id(), 3585);
}

TEST_F(NpcWorldTest, HourSpansIncludeTheirBoundsAndMayWrapPastMidnight) {
    struct Case {
        double from;
        double to;
        double hour;
        bool inside;
    };
    // When the start is later than the end, the span runs over midnight: 22..6 holds at 23 and at
    // 5 but not at 12. Both ends count to the exact hour, so 6 is inside and 6.5 is not.
    const Case cases[] = {
        {22, 6, 23, true}, {22, 6, 5, true},      {22, 6, 12, false},   {22, 6, 22, true},
        {22, 6, 6, true},  {22, 6, 6.5, false},   {22, 6, 0, true},     {8, 20, 8, true},
        {8, 20, 20, true}, {8, 20, 20.25, false}, {8, 20, 7.75, false},
    };
    for (const Case& c : cases) {
        SetClock(12.0 * kDay + c.hour * 3600.0);
        EXPECT_EQ(Person(0).IsHourBetween(c.from, c.to), c.inside) << c.from << ".." << c.to << " at " << c.hour;
    }
}

TEST_F(NpcWorldTest, LossesDependOnDifficulty) {
    // The index is the difficulty. On EASY a loss of 0.1 takes 0.06, from 0.5 to 0.44, and the
    // full gain that follows brings 0.54.
    const double shares[] = {0.6, 0.7, 0.8, 1.0, 0.8}; // EASY, NORMAL, HARD, EXPERT, not chosen
    for (int32_t difficulty = 0; difficulty < 5; ++difficulty) {
        rig.Simulation().difficulty = difficulty;
        Npc& npc = Person(0);
        npc.regard = 0.5;
        npc.AdjustRelationship(-0.1);
        EXPECT_NEAR(npc.regard, 0.5 - 0.1 * shares[difficulty], 1e-12) << difficulty;
        npc.AdjustRelationship(0.1);
        EXPECT_NEAR(npc.regard, 0.6 - 0.1 * shares[difficulty], 1e-12) << difficulty;
    }
}

TEST_F(NpcWorldTest, LetterQueriesTellOwnLettersPendingAndAge) {
    Npc& tobiah = Person(GeneratorDlcSimulation::kTobiah); // letters 1536..2047
    Npc& oberic = Person(GeneratorDlcSimulation::kOberic);
    SetClock(10.0 * kDay + 100.0);
    tobiah.SendLetterNow(1540, 0, 0);
    tobiah.Tick(Npc::kTickSeconds);
    // No tick follows, so this letter stays pending for all the queries below, whatever the clock
    // says.
    tobiah.SendLetter(kDay, 1541, 0, 0);
    SetClock(13.0 * kDay + 5.0);

    EXPECT_TRUE(tobiah.HasReceived(1540));
    EXPECT_FALSE(tobiah.HasReceived(1541));
    EXPECT_TRUE(tobiah.HasSentOrPending(1541));
    EXPECT_FALSE(tobiah.HasSentOrPending(1542));
    EXPECT_FALSE(oberic.HasReceived(1540)) << "a letter counts for its sender only";
    EXPECT_EQ(tobiah.CountLetters(1540), 1);
    // Searching the Mailbox by id ignores the sender, unlike HasReceived.
    EXPECT_NE(oberic.FindLetter(1540), nullptr);

    // Day numbers are subtracted, not seconds: from day 10 at 100 s to day 13 at 5 s is a little
    // under three full days but counts as 3.
    EXPECT_EQ(tobiah.DaysSinceLetter(1540), 3u);
    EXPECT_EQ(tobiah.DaysSinceLetter(1541), 0u) << "pending";
    EXPECT_EQ(tobiah.DaysSinceLetter(1542), Npc::kNoLetterDays);
    EXPECT_EQ(oberic.DaysSinceLetter(1540), Npc::kNoLetterDays);
    // The limit itself counts as older: an age of 3 passes for 3 and fails for 4.
    EXPECT_TRUE(tobiah.LetterOlderThan(1540, 3));
    EXPECT_FALSE(tobiah.LetterOlderThan(1540, 4));
    EXPECT_FALSE(tobiah.LetterOlderThan(1541, 0)) << "pending";
    EXPECT_FALSE(tobiah.LetterOlderThan(1542, 0)) << "never sent";

    // The day field wraps at 65536: the age is taken modulo 65536.
    SetClock((65536.0 + 11.0) * kDay);
    // Day 65547 is stored as 11, and 11 - 10 gives 1; a letter older than 65536 days therefore
    // looks young again.
    EXPECT_EQ(tobiah.DaysSinceLetter(1540), 1u);
}

TEST_F(NpcWorldTest, BoilerBreakingIsHandledOnceInTheTickThatSeesIt) {
    rig.engine->burst = 1;
    // Both are built with the boiler already broken. This one has not taken the state over, so its
    // first tick sees a change and raises the event.
    ScriptedNpc npc(&rig.Simulation());
    ScriptedNpc synced(&rig.Simulation());
    synced.SyncBoilerFlag(); // taken over at set-up or after loading: no event for a boiler already broken
    auto count = [](const ScriptedNpc& person) {
        int n = 0;
        for (const auto& handled : person.handled) {
            n += handled.type == kBoilerBroken ? 1 : 0;
        }
        return n;
    };
    npc.Tick(Npc::kTickSeconds);
    synced.Tick(Npc::kTickSeconds);
    EXPECT_EQ(count(npc), 1);
    EXPECT_EQ(count(synced), 0);
    npc.Tick(Npc::kTickSeconds);
    EXPECT_EQ(count(npc), 1) << "not raised again while the boiler stays broken";
    rig.engine->burst = 0;
    // The tick with a whole boiler is needed: it clears the remembered state. If the boiler were
    // mended and broken again between two ticks, the second break would go unnoticed.
    npc.Tick(Npc::kTickSeconds);
    rig.engine->burst = 1;
    npc.Tick(Npc::kTickSeconds);
    EXPECT_EQ(count(npc), 2) << "a second break is a new event";
}

} // namespace
} // namespace campaign::wvdlc
