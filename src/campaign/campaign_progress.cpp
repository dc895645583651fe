// CampaignProgress: the per-step drive of missions and tasks, mission queries and the Mailbox. Saving and loading
// are in campaign_progress_save.cpp. Simulation thread only.
#include "campaign/campaign_progress.h"

#include <utility>

#include "campaign/campaign_math.h"
#include "campaign/city_owner.h"
#include "campaign/generator_dlc_bridge.h"
#include "campaign/generator_dlc_simulation.h"

namespace campaign {

// Steps the campaign's missions, answers queries about them and keeps the numbered letters.
// AddMission splits ownership: the mission goes into one list and its tasks into another, while
// the mission keeps raw pointers to them. Update then runs the tasks of unfinished missions, ends
// tasks and missions through EvaluateMission and moves finished tasks to the front. Results leave
// through simulation, so BindSimulation must come first. PushLetter gives letters wrapping
// sequence numbers, which GetLetter turns back into list positions.
CampaignProgress::CampaignProgress() = default;

CampaignProgress::~CampaignProgress() = default;

// ---------------------------------------------------------------------------------------------------------------
// Step
// ---------------------------------------------------------------------------------------------------------------

void CampaignProgress::Update(double gameDt) {
    // The flag is saved with the campaign, so a game loaded after its start does not broadcast the
    // start again.
    if (!started) {
        simulation->BroadcastCampaignStarted();
        started = true;
    }
    // Missions added while this step runs (a script's forced event handler may add one) wait for the next step.
    const size_t missionCount = missions.size();
    // Indexing matters here, since an added mission can reallocate the vector and would invalidate
    // iterators; the Mission objects themselves stay where they are on the heap.
    for (size_t i = 0; i < missionCount; ++i) {
        Mission* mission = missions[i].get();
        if (mission == nullptr || mission->done) {
            continue;
        }
        for (Task* task : mission->tasks) {
            if (task != nullptr) {
                task->Update(gameDt);
            }
        }
    }
    // Evaluation waits for a second pass so that a mission is judged only after the tasks of all
    // running missions have had this step's update.
    for (size_t i = 0; i < missionCount; ++i) {
        Mission* mission = missions[i].get();
        if (mission != nullptr && !mission->done) {
            EvaluateMission(*mission);
        }
    }
    SortDoneFirst();
}

// A mission with no tasks, or only null ones, leaves allDone true and so completes on its first
// evaluation.
void CampaignProgress::EvaluateMission(Mission& mission) {
    bool allDone = true;
    for (Task* task : mission.tasks) {
        if (task == nullptr) {
            continue;
        }
        if (!task->done) {
            // Failure is tested first and wins when both hold.
            const bool failed = task->IsFailed();
            const bool complete = task->IsComplete();
            if (complete || failed) {
                task->done = true;
                task->failed = failed;
                if (failed) {
                    task->OnFailed();
                }
                task->OnFinished();
                simulation->PostTaskCompleted(*task);
            }
        }
        // One failed task ends the mission whatever its neighbours are: with an unfinished task
        // followed by a failing one, allDone goes false, then true again through mission.failed.
        // The loop still runs on, so later tasks may finish normally in the same step.
        mission.failed = mission.failed || task->failed;
        allDone = (allDone && task->done) || mission.failed;
    }
    mission.done = allDone;
    if (!mission.done) {
        return;
    }
    mission.OnEnd();
    if (!mission.failed) {
        simulation->BroadcastMissionCompleted(mission.tag);
        return;
    }
    // Tasks still open when the mission fails are closed as cancelled: done is set but failed is
    // not, and OnFailed runs without OnFinished or a completion post.
    for (Task* task : mission.tasks) {
        if (task != nullptr && !task->done) {
            task->cancelled = true;
            task->done = true;
            task->OnFailed();
        }
    }
    simulation->BroadcastMissionFailed(mission.tag);
}

// A stable partition through the scratch list: done tasks first, each group in its previous order. No allocation
// once the scratch list has grown to the task count.
void CampaignProgress::SortDoneFirst() {
    scratch.clear();
    size_t written = 0;
    for (size_t i = 0; i < tasks.size(); ++i) {
        if (tasks[i] != nullptr && tasks[i]->done) {
            // A slot at written below i has already been moved from, so this overwrites no live
            // task. For a, B, c, D with capitals done, B and D land in slots 0 and 1 while a and c
            // wait in scratch.
            if (written != i) {
                tasks[written] = std::move(tasks[i]);
            }
            ++written;
        } else {
            scratch.push_back(std::move(tasks[i]));
        }
    }
    for (std::unique_ptr<Task>& task : scratch) {
        tasks[written++] = std::move(task);
    }
    scratch.clear();
}

void CampaignProgress::FillSnapshotLists(std::vector<TaskListEntry>& taskList, std::vector<Letter>& letterList) const {
    taskList.clear();
    for (const std::unique_ptr<Task>& task : tasks) {
        if (task != nullptr) {
            taskList.push_back({task->text, task->id, task->done, task->failed, task->cancelled});
        }
    }
    letterList.assign(mailbox.begin(), mailbox.end());
}

// ---------------------------------------------------------------------------------------------------------------
// Missions
// ---------------------------------------------------------------------------------------------------------------

void CampaignProgress::AddMission(std::unique_ptr<Mission> mission) {
    if (mission == nullptr) {
        return;
    }
    Mission* added = mission.get();
    added->simulation = simulation;
    std::vector<std::unique_ptr<Task>> handedOver = added->ReleaseTasks();
    missions.push_back(std::move(mission));
    for (std::unique_ptr<Task>& task : handedOver) {
        task->id = nextTaskId++;
        task->simulation = simulation;
        tasks.push_back(std::move(task));
    }
    // Tasks start only once all of them have their id and simulation and are in the list, and
    // before the mission's own OnStart.
    for (Task* task : added->tasks) {
        task->OnStart();
    }
    added->OnStart();
    simulation->BroadcastMissionStarted(added->tag);
}

bool CampaignProgress::HasFinishedMission(int32_t tag, bool countFailed) const {
    bool seen = false;
    for (const std::unique_ptr<Mission>& mission : missions) {
        if (mission == nullptr || mission->tag != tag || (mission->failed && !countFailed)) {
            continue;
        }
        if (!mission->done) {
            return false;
        }
        seen = true;
    }
    return seen;
}

bool CampaignProgress::IsMissionRunning(int32_t tag) const {
    for (const std::unique_ptr<Mission>& mission : missions) {
        if (mission != nullptr && mission->tag == tag && !mission->done) {
            return true;
        }
    }
    return false;
}

bool CampaignProgress::IsMissionRunningOrSucceeded(int32_t tag) const {
    for (const std::unique_ptr<Mission>& mission : missions) {
        if (mission != nullptr && mission->tag == tag && (!mission->done || !mission->failed)) {
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------------------------------
// Mailbox
// ---------------------------------------------------------------------------------------------------------------

uint16_t CampaignProgress::PushLetter(Letter letter) {
    // Dropping the oldest first keeps sequence numbers unique: when 0 to 511 are all held, the
    // next letter reuses 0 just after the old 0 has gone.
    if (mailbox.size() >= kMaxLetters) {
        mailbox.erase(mailbox.begin());
    }
    const uint16_t sequence = nextSequence;
    letter.SetSequence(sequence);
    mailbox.push_back(letter);
    nextSequence = static_cast<uint16_t>((sequence + 1) % Letter::kSequenceCount);
    simulation->Post(new GeneratorDlcBridge::LetterReceivedEvent());
    return sequence;
}

int32_t CampaignProgress::NextLetterVariant() {
    return static_cast<int32_t>(UniformInteger(&simulation->city.layoutRandom, 0, 15));
}

// The Mailbox holds consecutive sequence numbers from its oldest letter, so the index follows from the sequence.
// The letter found must carry the sequence asked for: a number the Mailbox does not hold (or any beyond 511)
// finds nothing rather than some other letter.
Letter* CampaignProgress::GetLetter(uint16_t sequence) {
    if (mailbox.empty()) {
        return nullptr;
    }
    const uint32_t oldest = mailbox.front().Sequence();
    // The second branch undoes the wrap: with the oldest at 510, sequence 1 gives 1 + 512 - 510 =
    // 3, the place after 510, 511 and 0.
    const uint32_t index = sequence >= oldest ? sequence - oldest : sequence + Letter::kSequenceCount - oldest;
    if (index < mailbox.size() && mailbox[index].Sequence() == sequence) {
        return &mailbox[index];
    }
    return nullptr;
}

bool CampaignProgress::ClaimLetterReward(uint16_t sequence) {
    Letter* letter = GetLetter(sequence);
    if (letter == nullptr || letter->IsClaimed()) {
        return false;
    }
    // Marking the stored letter through the pointer is what makes a second claim return false
    // before funds are added.
    letter->SetClaimed(true);
    const double amount = letter->RewardDollars();
    simulation->city.AddFunds(amount, false, kLedgerRewards);
    simulation->Post(new GeneratorDlcBridge::ClaimLetterRewardTransaction(amount, simulation->mode));
    return true;
}

const Letter* CampaignProgress::FindNewestLetter(int32_t id) const {
    for (auto it = mailbox.rbegin(); it != mailbox.rend(); ++it) {
        if (it->Id() == id) {
            return &*it;
        }
    }
    return nullptr;
}

Letter* CampaignProgress::FindNewestLetter(int32_t id) {
    // as_const selects the const overload, without which this would call itself forever; casting
    // const away is allowed because the mailbox is not const here.
    return const_cast<Letter*>(std::as_const(*this).FindNewestLetter(id));
}

int32_t CampaignProgress::CountLetters(int32_t id) const {
    int32_t count = 0;
    for (const Letter& letter : mailbox) {
        count += letter.Id() == id ? 1 : 0;
    }
    return count;
}

} // namespace campaign
