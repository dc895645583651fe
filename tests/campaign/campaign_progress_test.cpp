// Story progress in the set-up campaign: how missions start, end and fail with their tasks, the order of the
// task list, the Mailbox's limits and claims, answers to letters, and saving and loading the whole progress.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "archive_round_trip.h"
#include "campaign/campaign_progress.h"
#include "campaign/generator_dlc_bridge.h"
#include "campaign/generator_dlc_snapshot.h"
#include "campaign/mailbox.h"
#include "campaign/npc.h"
#include "campaign/task_catalogue.h"
#include "campaign_rig.h"

namespace campaign {
namespace {

using GeneratorDlcBridge::ClaimLetterRewardTransaction;
using GeneratorDlcBridge::LetterReceivedEvent;
using GeneratorDlcBridge::TaskCompletedMessage;

// A task whose tests the test sets, counting the calls CampaignProgress makes.
class ScriptedTask : public Task {
public:
    // The tasks here all carry the same type number, so the tests tell them apart by pointer, id
    // or text.
    explicit ScriptedTask(const char* text = "scripted") : Task(13, text) {}

    // Both answers come from plain fields, so a test settles the outcome of the next step by
    // setting them before Update.
    bool IsComplete() const override { return complete; }
    bool IsFailed() const override { return fail; }
    void OnStart() override { ++starts; }
    void Update(double) override { ++updates; }
    // Counts more than real failures: a task cancelled because another one failed its mission gets
    // this call too.
    void OnFailed() override { ++failedCalls; }
    // Runs for a task that completed or failed by itself, but not for one that was cancelled.
    void OnFinished() override { ++finishes; }

    // Independent of `fail`, so a test can set both and see which one wins.
    bool complete = false;
    bool fail = false;
    int starts = 0;
    int updates = 0;
    int failedCalls = 0;
    int finishes = 0;
};

// GoogleTest builds a new fixture for each test, so ids, letter numbers and event queues start
// afresh and the tests may rely on fixed values such as task id 0 or sequence 0.
class ProgressTest : public ::testing::Test {
protected:
    CampaignProgress& Progress() { return *rig.Simulation().progress; }

    // A mission of `count` scripted tasks, added; returns the tasks (owned by the progress).
    std::vector<ScriptedTask*> AddMission(int32_t tag, int count) {
        auto mission = std::make_unique<Mission>(tag);
        std::vector<ScriptedTask*> added;
        for (int i = 0; i < count; ++i) {
            auto task = std::make_unique<ScriptedTask>();
            // The raw pointer has to be taken before the move, which leaves `task` null. The
            // object itself stays where it is, so the pointer remains good for as long as the
            // progress keeps the task.
            added.push_back(task.get());
            mission->AddTask(std::move(task));
        }
        // Adding hands over ownership and also numbers and starts the tasks, so the returned ones
        // have had OnStart before any Update.
        Progress().AddMission(std::move(mission));
        return added;
    }

    // How many events of the type (with this tag, when given) the townsperson has queued.
    int Queued(wvdlc::NpcEventType type, int32_t tag = -1, int npc = 0) {
        int count = 0;
        for (const wvdlc::NpcEvent& event : rig.Simulation().npcs[npc]->events) {
            // The whole && expression is the condition of the ?:, so an event adds 1 only if its
            // type matches and its tag passes. A negative tag accepts any event of the type, and
            // Tag() is then not read at all.
            count += event.type == type && (tag < 0 || event.Tag() == tag) ? 1 : 0;
        }
        return count;
    }
    // The same count at every townsperson; -1 when they differ.
    int QueuedEverywhere(wvdlc::NpcEventType type, int32_t tag) {
        // Townsperson 0 sets the count the others must match. Returning -1 for a difference makes
        // the caller's comparison fail, since a real count cannot be negative.
        const int first = Queued(type, tag, 0);
        for (int i = 1; i < GeneratorDlcSimulation::kNpcCount; ++i) {
            if (Queued(type, tag, i) != first) {
                return -1;
            }
        }
        return first;
    }

    // Held by value, so the simulation ends with the test; pointers from AddMission must not be
    // kept beyond it.
    CampaignRig rig;
};

// ----------------------------------------------------------------------------------------------------------------
// Missions and tasks
// ----------------------------------------------------------------------------------------------------------------

TEST_F(ProgressTest, CampaignStartIsBroadcastOnceAtTheFirstStep) {
    EXPECT_EQ(QueuedEverywhere(wvdlc::kCampaignStarted, -1), 0);
    Progress().Update(1.0);
    Progress().Update(1.0);
    // Two steps still give one event for each townsperson, so the broadcast depends on `started`
    // and not on the step. The tag -1 means any tag here.
    EXPECT_EQ(QueuedEverywhere(wvdlc::kCampaignStarted, -1), 1);
    EXPECT_TRUE(Progress().started);
}

// Ids run on across missions: the first takes 0 and 1, the second takes 2, and nextTaskId stands
// at 3. No Update is called, so the numbering, the binding to the simulation, OnStart and the
// mission event must all come from AddMission.
TEST_F(ProgressTest, AddedMissionNumbersBindsAndStartsItsTasks) {
    const std::vector<ScriptedTask*> first = AddMission(11, 2);
    const std::vector<ScriptedTask*> second = AddMission(12, 1);
    EXPECT_EQ(first[0]->id, 0);
    EXPECT_EQ(first[1]->id, 1);
    EXPECT_EQ(second[0]->id, 2);
    EXPECT_EQ(Progress().nextTaskId, 3);
    for (ScriptedTask* task : {first[0], first[1], second[0]}) {
        EXPECT_EQ(task->simulation, &rig.Simulation());
        EXPECT_EQ(task->starts, 1);
    }
    EXPECT_EQ(Progress().missions[1]->simulation, &rig.Simulation());
    EXPECT_EQ(Progress().tasks.size(), 3u);
    EXPECT_EQ(QueuedEverywhere(wvdlc::kMissionStarted, 11), 1);
    EXPECT_EQ(QueuedEverywhere(wvdlc::kMissionStarted, 12), 1);
}

// Failure wins over completion, ends the mission in the same step and cancels the tasks not yet done.
TEST_F(ProgressTest, FailedFirstTaskCancelsTheRestAndFailsTheMissionOnce) {
    for (const bool alsoComplete : {false, true}) {
        SCOPED_TRACE(alsoComplete ? "fails and completes together" : "fails");
        // Both passes run in one fixture and the first pass's mission stays in the list. That is
        // why messages are counted from here and the new mission is taken from the back.
        const size_t messagesBefore = rig.Posted<TaskCompletedMessage>().size();
        std::vector<ScriptedTask*> tasks = AddMission(77, 3);
        tasks[0]->fail = true;
        tasks[0]->complete = alsoComplete;

        Progress().Update(1.0);
        Mission& mission = *Progress().missions.back();
        EXPECT_TRUE(mission.done);
        EXPECT_TRUE(mission.failed);
        EXPECT_TRUE(tasks[0]->done && tasks[0]->failed && !tasks[0]->cancelled);
        // A failing task gets both calls, OnFailed and OnFinished, even when it also reports
        // itself complete.
        EXPECT_EQ(tasks[0]->failedCalls, 1);
        EXPECT_EQ(tasks[0]->finishes, 1);
        for (ScriptedTask* rest : {tasks[1], tasks[2]}) {
            EXPECT_TRUE(rest->done && rest->cancelled && !rest->failed);
            // Cancelled tasks get OnFailed without OnFinished, and their `failed` flag stays
            // false. Code that asks whether a task itself failed must therefore read the flag and
            // not rely on the call.
            EXPECT_EQ(rest->failedCalls, 1);
            EXPECT_EQ(rest->finishes, 0);
        }
        const std::vector<TaskCompletedMessage*> messages = rig.Posted<TaskCompletedMessage>();
        // Three tasks ended but only one message is posted: the cancelled ones are silent.
        ASSERT_EQ(messages.size(), messagesBefore + 1);
        EXPECT_EQ(messages.back()->failed, 1);

        Progress().Update(1.0);
        EXPECT_EQ(rig.Posted<TaskCompletedMessage>().size(), messagesBefore + 1) << "nothing more after the end";
        // The single update belongs to the step that failed the mission; the second step adds
        // none.
        EXPECT_EQ(tasks[1]->updates, 1) << "tasks of an ended mission are no longer updated";
        EXPECT_EQ(tasks[0]->failedCalls, 1);
    }
    // The two passes used the same tag, one failed mission each, hence 2 and not 1.
    EXPECT_EQ(QueuedEverywhere(wvdlc::kMissionFailed, 77), 2) << "once per failed mission";
    EXPECT_EQ(QueuedEverywhere(wvdlc::kMissionCompleted, 77), 0);
}

// All three tasks are complete before the first step, so one Update must report them one by one,
// in mission order, and still end the mission only once.
TEST_F(ProgressTest, TasksCompletingTogetherEachReportThenTheMissionCompletes) {
    std::vector<ScriptedTask*> tasks = AddMission(5, 3);
    const char* texts[] = {"first", "second", "third"};
    for (int i = 0; i < 3; ++i) {
        // String literals live for the whole program, so the task can hold the bare pointer. The
        // later check compares characters, not addresses.
        tasks[i]->text = texts[i];
        tasks[i]->complete = true;
    }
    // With nothing left to wait for it counts as completed, not failed. It has no task to report,
    // so the message count below stays at 3.
    AddMission(6, 0); // a mission without tasks ends at the next step
    Progress().Update(1.0);

    const std::vector<TaskCompletedMessage*> messages = rig.Posted<TaskCompletedMessage>();
    ASSERT_EQ(messages.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(messages[i]->text, texts[i]);
        EXPECT_EQ(messages[i]->failed, 0);
        EXPECT_EQ(tasks[i]->finishes, 1);
        EXPECT_EQ(tasks[i]->failedCalls, 0);
    }
    EXPECT_EQ(QueuedEverywhere(wvdlc::kMissionCompleted, 5), 1);
    EXPECT_EQ(QueuedEverywhere(wvdlc::kMissionCompleted, 6), 1);
    EXPECT_TRUE(Progress().missions[0]->done && !Progress().missions[0]->failed);
}

// The list behaves like a stable partition: done tasks move to the front, and within each half the
// previous order is kept. It is not sorted by id or by the time of completion.
TEST_F(ProgressTest, DoneTasksComeFirstKeepingTheirOrder) {
    std::vector<ScriptedTask*> tasks = AddMission(1, 3);
    const std::vector<ScriptedTask*> more = AddMission(2, 3);
    // After joining the two missions, the index in `tasks` equals the task id. It does not follow
    // the progress's own list, which is reordered as tasks end.
    tasks.insert(tasks.end(), more.begin(), more.end());
    // Reads the list anew at each call, so the same lambda shows the order after every step.
    auto order = [&] {
        std::vector<int32_t> ids;
        for (const auto& task : Progress().tasks) {
            ids.push_back(task->id);
        }
        return ids;
    };
    // Task 3 is the first of mission 2. It moves ahead of 0, 1 and 2, which keep their places
    // among themselves.
    tasks[3]->complete = true;
    Progress().Update(1.0);
    EXPECT_EQ(order(), (std::vector<int32_t>{3, 0, 1, 2, 4, 5}));
    tasks[1]->complete = true;
    Progress().Update(1.0);
    // Task 1 joins behind 3 although its id is lower, because 3 already stood before it in the
    // list.
    EXPECT_EQ(order(), (std::vector<int32_t>{3, 1, 0, 2, 4, 5}));
    tasks[5]->fail = true; // fails mission 2: task 4 is cancelled with it
    Progress().Update(1.0);
    // Cancelled counts as done for the order. Tasks 4 and 5 end in the same step and keep their
    // old order, so the cancelled 4 stands before the failed 5 that caused it.
    EXPECT_EQ(order(), (std::vector<int32_t>{3, 1, 4, 5, 0, 2}));

    // The snapshot follows the same order, so index 2 is the cancelled task 4, index 3 the failed
    // task 5 and index 4 the running task 0.
    GeneratorDlcSnapshot snapshot;
    Progress().FillSnapshotLists(snapshot.tasks, snapshot.letters);
    ASSERT_EQ(snapshot.tasks.size(), 6u);
    EXPECT_EQ(snapshot.tasks[2].id, 4);
    EXPECT_EQ(snapshot.tasks[2].cancelled, 1);
    EXPECT_EQ(snapshot.tasks[3].failed, 1);
    EXPECT_EQ(snapshot.tasks[4].done, 0);
}

TEST_F(ProgressTest, MissionQueriesByTag) {
    // Tag 1 running; 2 succeeded; 3 failed; 4 one succeeded and one running; 5 one failed and one succeeded.
    for (int32_t tag : {1, 2, 3, 4, 4, 5, 5}) {
        // No Update follows, since a step would complete these empty missions. Their states are
        // set by hand below.
        AddMission(tag, 0);
    }
    std::vector<std::unique_ptr<Mission>>& missions = Progress().missions;
    auto end = [](Mission& mission, bool failed) {
        mission.done = true;
        mission.failed = failed;
    };
    // The indices follow the tag list above: 0 is tag 1, 1 is tag 2, 2 is tag 3, 3 and 4 are tag
    // 4, 5 and 6 are tag 5. Missions 0 and 4 are left running.
    end(*missions[1], false);
    end(*missions[2], true);
    end(*missions[3], false);
    end(*missions[5], true);
    end(*missions[6], false);

    struct Case {
        int32_t tag;
        bool finished;
        bool finishedCountingFailed;
        bool running;
        bool runningOrSucceeded;
    };
    // A running mission outweighs an ended one of the same tag: tag 4 is not finished even though
    // one of its missions succeeded. A success outweighs a failure: tag 5 is finished without
    // counting failures. Tag 3 is finished only when failures count, and tag 9, which has no
    // mission, gives false throughout.
    const Case cases[] = {
        {1, false, false, true, true}, {2, true, true, false, true}, {3, false, true, false, false},
        {4, false, false, true, true}, {5, true, true, false, true}, {9, false, false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Progress().HasFinishedMission(c.tag, false), c.finished) << c.tag;
        EXPECT_EQ(Progress().HasFinishedMission(c.tag, true), c.finishedCountingFailed) << c.tag;
        EXPECT_EQ(Progress().IsMissionRunning(c.tag), c.running) << c.tag;
        EXPECT_EQ(Progress().IsMissionRunningOrSucceeded(c.tag), c.runningOrSucceeded) << c.tag;
    }
}

// ----------------------------------------------------------------------------------------------------------------
// Mailbox
// ----------------------------------------------------------------------------------------------------------------

Letter NewLetter(int32_t id, int64_t rewardDollars = 0) {
    // The letter stores its reward in hundreds, so 1000 dollars is kept as 10.
    return Letter::Pack(id, 0, 2, Letter::RewardHundreds(rewardDollars), 0, 0);
}

TEST_F(ProgressTest, FullMailboxDropsTheOldestAndSequencesWrapAfter511) {
    for (int32_t i = 0; i < 700; ++i) {
        // The number returned is the count of earlier letters modulo 512: the 512th letter gets
        // 511 and the 513th gets 0 again.
        const uint16_t sequence = Progress().PushLetter(NewLetter(512 + i % 512));
        ASSERT_EQ(sequence, i % 512);
    }
    std::vector<Letter>& mailbox = Progress().mailbox;
    ASSERT_EQ(mailbox.size(), 512u);
    // Of 700 letters the first 188 are gone. Index 188 is the oldest left, and 700 % 512 is also
    // 188, so in a full Mailbox the next number to give out is the one its oldest letter carries.
    EXPECT_EQ(mailbox.front().Sequence(), 700u % 512u) << "the oldest kept is the 189th letter";
    EXPECT_EQ(Progress().nextSequence, 700 % 512);
    // Each push posts its event, including those for letters that were dropped later.
    EXPECT_EQ(rig.Posted<LetterReceivedEvent>().size(), 700u);
    for (uint32_t sequence = 0; sequence < 512; ++sequence) {
        const Letter* letter = Progress().GetLetter(static_cast<uint16_t>(sequence));
        ASSERT_NE(letter, nullptr) << sequence;
        EXPECT_EQ(letter->Sequence(), sequence);
    }
    EXPECT_EQ(Progress().GetLetter(0)->Id(), 512 + (512 % 512)) << "sequence 0 now names the 513th letter";
    // Numbers no letter carries find nothing, even where the index arithmetic lands inside the Mailbox.
    for (uint16_t sequence : {512, 600, 700, 65535}) {
        EXPECT_EQ(Progress().GetLetter(sequence), nullptr) << sequence;
    }
}

TEST_F(ProgressTest, LetterLookupsBeforeTheMailboxIsFull) {
    // An empty Mailbox gives null even for 0, the number the first letter will get.
    EXPECT_EQ(Progress().GetLetter(0), nullptr);
    for (int32_t id : {520, 521, 520}) {
        Progress().PushLetter(NewLetter(id));
    }
    // Three letters hold the numbers 0 to 2, so 3 is the next to be given out and names nothing
    // yet.
    EXPECT_EQ(Progress().GetLetter(3), nullptr);
    EXPECT_EQ(Progress().CountLetters(520), 2);
    EXPECT_EQ(Progress().CountLetters(522), 0);
    ASSERT_NE(Progress().FindNewestLetter(520), nullptr);
    // Id 520 was sent as numbers 0 and 2; the search must return the later one.
    EXPECT_EQ(Progress().FindNewestLetter(520)->Sequence(), 2u);
    EXPECT_EQ(Progress().FindNewestLetter(522), nullptr);
}

TEST_F(ProgressTest, RewardIsClaimedOnce) {
    const uint16_t sequence = Progress().PushLetter(NewLetter(512, 1000));
    EXPECT_EQ(Progress().GetLetter(sequence)->RewardHundreds(), 10u);
    // Both totals are noted first, so the checks measure the change and do not depend on what the
    // set-up campaign starts with.
    const double balance = rig.Simulation().city.state.balance;
    const double rewards = rig.Simulation().statistics.money[kLedgerRewards];

    // A successful claim acts in four places: the balance, the rewards ledger, the letter's
    // claimed mark and a posted transaction. The first three are checked here, the transaction at
    // the end.
    EXPECT_TRUE(Progress().ClaimLetterReward(sequence));
    EXPECT_DOUBLE_EQ(rig.Simulation().city.state.balance, balance + 1000.0);
    EXPECT_DOUBLE_EQ(rig.Simulation().statistics.money[kLedgerRewards], rewards + 1000.0);
    EXPECT_TRUE(Progress().GetLetter(sequence)->IsClaimed());

    EXPECT_FALSE(Progress().ClaimLetterReward(sequence));
    // No letter has this number yet, so the claim returns false like a repeated one, and neither
    // changes the balance.
    EXPECT_FALSE(Progress().ClaimLetterReward(static_cast<uint16_t>(sequence + 1)));
    EXPECT_DOUBLE_EQ(rig.Simulation().city.state.balance, balance + 1000.0);
    const std::vector<ClaimLetterRewardTransaction*> paid = rig.Posted<ClaimLetterRewardTransaction>();
    ASSERT_EQ(paid.size(), 1u);
    EXPECT_EQ(paid[0]->amount, 1000.0);
}

TEST_F(ProgressTest, OnlyTheFirstAnswerIsRecordedAndTold) {
    Letter letter = NewLetter(3584);
    // Set before the push, because the Mailbox stores letters by value and later changes to this
    // local one would not reach it.
    letter.SetResponseType(1);
    const uint16_t sequence = Progress().PushLetter(letter);
    // 2 + 4 is 6, binary 110; keeping the low two bits leaves 10, which is answer 2.
    rig.Simulation().RespondToLetter(sequence, 2 + 4); // only the low two bits count
    rig.Simulation().RespondToLetter(sequence, 1);
    const Letter* answered = Progress().GetLetter(sequence);
    EXPECT_EQ(answered->Answer(), 2);
    EXPECT_FALSE(answered->IsAwaiting());
    // The second response changes neither the stored answer nor the queues, so each townsperson
    // hears of it once.
    EXPECT_EQ(QueuedEverywhere(wvdlc::kLetterAnswered, -1), 1);
    const wvdlc::NpcEvent& told = rig.Simulation().npcs[0]->events.back();
    EXPECT_EQ(told.Sequence(), sequence);
    EXPECT_EQ(told.LetterId(), 3584);
    EXPECT_EQ(told.Answer(), 2);
}

// ----------------------------------------------------------------------------------------------------------------
// Saving and loading
// ----------------------------------------------------------------------------------------------------------------

// A mission of catalogue tasks of these types, added.
void AddCatalogueMission(CampaignProgress& progress, int32_t tag, std::initializer_list<int32_t> types) {
    auto mission = std::make_unique<Mission>(tag);
    for (int32_t type : types) {
        // CreateTask picks the task by its type number, and the mission takes it over until
        // AddMission passes it on to the progress.
        mission->AddTask(CreateTask(type));
    }
    progress.AddMission(std::move(mission));
}

// Every task a mission lists is one of the active list's own objects, and no object is listed twice there.
void ExpectSingleOwnership(const CampaignProgress& progress) {
    std::set<const Task*> active;
    for (const auto& task : progress.tasks) {
        // The list may hold null entries from a load; skipping them keeps two such gaps from
        // looking like one task owned twice.
        if (task != nullptr) {
            EXPECT_TRUE(active.insert(task.get()).second) << "a task owned twice";
        }
    }
    for (const auto& mission : progress.missions) {
        for (const Task* task : mission->tasks) {
            // Missions hold plain pointers, so a task replaced during loading could leave one
            // behind. Only the address is compared, so the check does not read through a stale
            // pointer.
            EXPECT_EQ(active.count(task), 1u) << "mission " << mission->tag << " lists a task nobody owns";
        }
    }
}

// A campaign some way in: letters read, claimed and answered, a finished and a failed mission, a running one.
void PlaySome(CampaignProgress& progress) {
    // Needs a fresh progress: the fixed numbers below rely on these letters being 0 to 4. Their
    // ids are 512 to 516 and their rewards 0 to 400 dollars.
    for (int32_t i = 0; i < 5; ++i) {
        progress.PushLetter(NewLetter(512 + i, 100 * i));
    }
    progress.GetLetter(1)->SetRead(true);
    // Letter 2 carries 200 dollars, so there is something to claim.
    progress.ClaimLetterReward(2);
    progress.GetLetter(3)->SetAnswer(3);
    progress.GetLetter(3)->SetAwaiting(false);
    AddCatalogueMission(progress, 3, {13, 8});
    AddCatalogueMission(progress, 1036, {37});
    AddCatalogueMission(progress, 9, {7, 11}); // held-condition tasks with fields of their own
    // One step sets `started`, which the round trip checks after loading.
    progress.Update(1.0);
    // These fields are written directly and after the step, so the save holds flags that differ
    // between entries without the step acting on them.
    progress.tasks[0]->cancelled = true;
    progress.missions[1]->done = true;
    progress.missions[1]->failed = true;
    progress.missions[2]->reservedId = 44;
}

TEST_F(ProgressTest, SaveRoundTripRestoresEverything) {
    PlaySome(Progress());
    const std::vector<uint8_t> bytes = SavedRecord(Progress());
    // Saving a second time must give identical bytes; otherwise comparing saved bytes would prove
    // nothing in the tests below.
    EXPECT_EQ(SavedRecord(Progress()), bytes) << "saving changes nothing";

    // A separate rig has its own simulation, so the check on `simulation` can tell a rebound task
    // from one still tied to the source.
    CampaignRig other(false);
    CampaignProgress& loaded = *other.Simulation().progress;
    ASSERT_FALSE(LoadRecordFailed(loaded, bytes));
    // Saving the loaded progress must give the same bytes back. The field checks that follow show
    // which value differs if it does not.
    EXPECT_EQ(SavedRecord(loaded), bytes);

    const CampaignProgress& original = Progress();
    ASSERT_EQ(loaded.mailbox.size(), original.mailbox.size());
    for (size_t i = 0; i < original.mailbox.size(); ++i) {
        EXPECT_EQ(loaded.mailbox[i], original.mailbox[i]) << i;
    }
    EXPECT_EQ(loaded.nextSequence, original.nextSequence);
    EXPECT_EQ(loaded.nextTaskId, original.nextTaskId);
    EXPECT_TRUE(loaded.started);
    ASSERT_EQ(loaded.tasks.size(), original.tasks.size());
    for (size_t i = 0; i < original.tasks.size(); ++i) {
        const Task& a = *original.tasks[i];
        const Task& b = *loaded.tasks[i];
        EXPECT_EQ(b.type, a.type);
        EXPECT_EQ(b.id, a.id);
        EXPECT_EQ(b.done, a.done);
        EXPECT_EQ(b.failed, a.failed);
        EXPECT_EQ(b.cancelled, a.cancelled);
        EXPECT_STREQ(b.text, a.text);
        EXPECT_EQ(b.simulation, &other.Simulation());
    }
    ASSERT_EQ(loaded.missions.size(), original.missions.size());
    for (size_t i = 0; i < original.missions.size(); ++i) {
        const Mission& a = *original.missions[i];
        const Mission& b = *loaded.missions[i];
        EXPECT_EQ(b.tag, a.tag);
        EXPECT_EQ(b.done, a.done);
        EXPECT_EQ(b.failed, a.failed);
        EXPECT_EQ(b.reservedId, a.reservedId);
        ASSERT_EQ(b.tasks.size(), a.tasks.size());
        for (size_t j = 0; j < a.tasks.size(); ++j) {
            // Compared by id, because the two progresses own different task objects.
            EXPECT_EQ(b.tasks[j]->id, a.tasks[j]->id);
        }
    }
    ExpectSingleOwnership(loaded);
}

// Loading over a progress that already holds missions and tasks replaces them (the sanitizer build checks that
// the replaced ones are freed), and a second load of the same file gives the same progress.
TEST_F(ProgressTest, LoadingReplacesWhatIsAlreadyThere) {
    PlaySome(Progress());
    const std::vector<uint8_t> bytes = SavedRecord(Progress());
    CampaignRig other(false);
    CampaignProgress& target = *other.Simulation().progress;
    AddCatalogueMission(target, 50, {1, 2, 3, 4});
    // PlaySome sends only ids 512 to 516, so finding no letter 4000 later proves that the old
    // Mailbox was replaced and not added to.
    target.PushLetter(NewLetter(4000));
    target.Update(1.0);
    // The first pass loads over unrelated content, the second over the result of the first, where
    // ids and tags are the same; merging instead of replacing would show as doubled sizes.
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_FALSE(LoadRecordFailed(target, bytes)) << pass;
        EXPECT_EQ(target.tasks.size(), Progress().tasks.size()) << pass;
        EXPECT_EQ(target.missions.size(), Progress().missions.size()) << pass;
        EXPECT_EQ(target.CountLetters(4000), 0) << pass;
        EXPECT_EQ(SavedRecord(target), bytes) << pass;
        ExpectSingleOwnership(target);
    }
}

TEST_F(ProgressTest, EngineStartAfterTheKeysLoadsAsGeneratorStart) {
    AddCatalogueMission(Progress(), 9, {9});
    AddCatalogueMission(Progress(), 1036, {37});
    AddCatalogueMission(Progress(), 17, {9, 39});
    // Saved without a step, so the list keeps the order of adding: types 9, 37, 9, 39.
    const std::vector<uint8_t> bytes = SavedRecord(Progress());

    CampaignRig other(false);
    CampaignProgress& loaded = *other.Simulation().progress;
    ASSERT_FALSE(LoadRecordFailed(loaded, bytes));
    std::vector<int32_t> types;
    for (const auto& task : loaded.tasks) {
        types.push_back(task->type);
    }
    // Only the 9 that stands after the 37 turns into 39. The first 9 comes before it and stays as
    // it is, and so does the task already stored as 39.
    EXPECT_EQ(types, (std::vector<int32_t>{9, 37, 39, 39}));
    ASSERT_EQ(loaded.missions[2]->tasks.size(), 2u);
    // The exchange makes a new object, so the mission's pointer has to lead to the one now in the
    // list.
    EXPECT_EQ(loaded.missions[2]->tasks[0], loaded.tasks[2].get()) << "the mission holds the upgraded task";
    ExpectSingleOwnership(loaded);
}

// Damaged files: a mission naming a task that is not in the list fails the archive and changes nothing; a task
// type the factory does not make leaves an empty entry that nothing shows.
TEST_F(ProgressTest, DamagedTaskReferencesFailTheLoad) {
    AddCatalogueMission(Progress(), 3, {13, 8});
    // The mission's second task leaves the list (kept alive here), so the file names an id the list lacks.
    std::unique_ptr<Task> detached = std::move(Progress().tasks[1]);
    // The move left a null entry in the list; erasing it makes the id truly absent instead of
    // storing an empty entry. The mission still points to the live task, so saving can write its
    // id.
    Progress().tasks.erase(Progress().tasks.begin() + 1);
    const std::vector<uint8_t> bytes = SavedRecord(Progress());

    CampaignRig other(false);
    CampaignProgress& target = *other.Simulation().progress;
    AddCatalogueMission(target, 50, {1});
    target.PushLetter(NewLetter(4000));
    EXPECT_TRUE(LoadRecordFailed(target, bytes));
    // The mission, its task and the letter from before the load are all still there, so a failed
    // load must not replace anything before the references have been checked.
    ASSERT_EQ(target.missions.size(), 1u);
    EXPECT_EQ(target.missions[0]->tag, 50);
    EXPECT_EQ(target.tasks.size(), 1u);
    EXPECT_EQ(target.CountLetters(4000), 1);
}

TEST_F(ProgressTest, TaskTheFactoryDoesNotMakeLeavesAnEmptyEntry) {
    AddCatalogueMission(Progress(), 3, {13});
    Progress().tasks.push_back(nullptr); // stored as type 0, which the factory does not make
    // A valid task behind the gap shows that reading goes on correctly after the entry that could
    // not be made.
    Progress().tasks.push_back(CreateTask(22));
    CampaignRig other(false);
    CampaignProgress& loaded = *other.Simulation().progress;
    ASSERT_FALSE(LoadRecordFailed(loaded, SavedRecord(Progress())));
    ASSERT_EQ(loaded.tasks.size(), 3u);
    // The gap keeps its place in the list, so code that walks `tasks` has to test for null.
    EXPECT_EQ(loaded.tasks[1], nullptr);
    ASSERT_NE(loaded.tasks[2], nullptr);
    EXPECT_EQ(loaded.tasks[2]->type, 22);
    GeneratorDlcSnapshot snapshot;
    loaded.FillSnapshotLists(snapshot.tasks, snapshot.letters);
    EXPECT_EQ(snapshot.tasks.size(), 2u) << "the empty entry is not shown";
    loaded.Update(1.0); // and not stepped
}

TEST_F(ProgressTest, OlderFilesLackCancelledAndFailedFlags) {
    AddCatalogueMission(Progress(), 3, {13, 8});
    // Both flags are set by hand and no step runs, so the three saves below differ only in the
    // version they are written for.
    Progress().missions[0]->failed = true;
    Progress().tasks[0]->cancelled = true;
    struct Case {
        int32_t version;
        bool cancelled;
        bool failed;
    };
    // Version 63 carries neither flag, 89 has the cancelled flag but not the failed one, and 90
    // has both. A flag the file lacks must load as false.
    for (const Case& c : {Case{63, false, false}, Case{89, true, false}, Case{90, true, true}}) {
        CampaignRig other(false);
        CampaignProgress& loaded = *other.Simulation().progress;
        ASSERT_FALSE(LoadRecordFailed(loaded, SavedRecord(Progress(), c.version))) << c.version;
        EXPECT_EQ(loaded.tasks[0]->cancelled, c.cancelled) << c.version;
        EXPECT_EQ(loaded.missions[0]->failed, c.failed) << c.version;
    }
}

// A file holding more than 512 letters, or numbers out of order, loads as the newest 512 with consecutive
// numbers, so the simulation and the interface find the same letter for every number.
TEST_F(ProgressTest, LoadedMailboxIsClampedAndRenumbered) {
    // Letters go straight into the vector, because PushLetter would enforce the limit and number
    // them properly.
    std::vector<Letter>& mailbox = Progress().mailbox;
    for (int32_t i = 0; i < 600; ++i) {
        Letter letter = NewLetter(512 + i % 512);
        // 7 shares no factor with 512, so the first 512 letters get all the numbers in mixed order
        // and the last 88 repeat some of them.
        letter.SetSequence(static_cast<uint32_t>((i * 7) % 512)); // scrambled numbers, some repeated
        mailbox.push_back(letter);
    }
    // Outside 0 to 511 on purpose; the load must bring it back into range.
    Progress().nextSequence = 700;
    CampaignRig other(false);
    CampaignProgress& loaded = *other.Simulation().progress;
    ASSERT_FALSE(LoadRecordFailed(loaded, SavedRecord(Progress())));

    ASSERT_EQ(loaded.mailbox.size(), 512u);
    EXPECT_EQ(loaded.mailbox.front().Id(), 512 + 88) << "the oldest 88 are dropped";
    // The last letter has i = 599, and 599 % 512 is 87, so its id is 599. Being newest, it must
    // survive.
    EXPECT_EQ(loaded.mailbox.back().Id(), 512 + 599 % 512);
    EXPECT_LT(loaded.nextSequence, 512);
    // Numbering continues from the newest letter, and the modulo covers a last number of 511,
    // after which comes 0.
    EXPECT_EQ(loaded.nextSequence, (loaded.mailbox.back().Sequence() + 1) % 512);
    GeneratorDlcSnapshot snapshot;
    loaded.FillSnapshotLists(snapshot.tasks, snapshot.letters);
    for (uint32_t sequence = 0; sequence < 512; ++sequence) {
        const Letter* simulationSide = loaded.GetLetter(static_cast<uint16_t>(sequence));
        // The interface searches only the snapshot's copy of the letters, so both lookups agree
        // only if the numbers are consecutive in the list.
        const Letter* interfaceSide = Mailbox::FindLetter(snapshot.letters, sequence);
        ASSERT_NE(simulationSide, nullptr) << sequence;
        ASSERT_NE(interfaceSide, nullptr) << sequence;
        EXPECT_EQ(*simulationSide, *interfaceSide) << sequence;
    }
    // The Mailbox is full, so this push drops the oldest letter and takes over its number. Id 4000
    // occurs nowhere else, so finding it under that number proves that no kept letter shares it.
    const uint16_t next = loaded.PushLetter(NewLetter(4000));
    EXPECT_EQ(loaded.GetLetter(next)->Id(), 4000) << "a new letter takes a number no kept letter has";
    EXPECT_EQ(loaded.CountLetters(4000), 1);
}

} // namespace
} // namespace campaign
