// The campaign's story progress: missions handed out by the townspeople, the active task list and the Mailbox of
// letters. Owned and stepped by the campaign simulation. Simulation thread only; the interface sees the copies
// FillSnapshotLists makes.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "campaign/letter.h"
#include "campaign/mission.h"
#include "campaign/task.h"

class Serializer;

namespace campaign {

class GeneratorDlcSimulation;
struct TaskListEntry;

class CampaignProgress {
public:
    static constexpr size_t kMaxLetters = 512;
    static constexpr uint64_t kMaxSavedCount = 4096;   // letters, tasks and missions in a file
    static constexpr uint64_t kMaxMissionTasks = 1024; // tasks of one mission in a file

    CampaignProgress();
    ~CampaignProgress(); // deletes every mission and every task
    CampaignProgress(const CampaignProgress&) = delete;
    CampaignProgress& operator=(const CampaignProgress&) = delete;

    // Stores the owner; called once at set-up before anything else.
    void BindSimulation(GeneratorDlcSimulation* owner) { simulation = owner; }
    // One campaign step; gameDt in game seconds. Starts the campaign, steps and ends tasks and missions.
    void Update(double gameDt);
    // Reads or writes the whole state. Reading builds fresh lists and takes them over only when the archive has
    // not failed; a loaded Mailbox is cut to its newest 512 letters with consecutive sequence numbers.
    void Serialize(Serializer* archive);
    // Copies the active task list and the whole Mailbox (oldest first, as words) into the snapshot's lists.
    void FillSnapshotLists(std::vector<TaskListEntry>& taskList, std::vector<uint64_t>& letterWords) const;

    // The letter with this sequence number, or null. The pointer is valid until the next PushLetter or load.
    Letter* GetLetter(uint16_t sequence);
    // Takes a letter's reward into the town's funds once; false when the letter is missing or already claimed.
    bool ClaimLetterReward(uint16_t sequence);

    // Takes the mission and its tasks, numbers and starts the tasks, then starts the mission.
    void AddMission(std::unique_ptr<Mission> mission);
    // Appends a packed letter (the oldest is dropped when 512 are held) and returns the sequence number it got.
    uint16_t PushLetter(Letter letter);
    // Uniform 0..15 from the town's layout generator.
    int32_t NextLetterVariant();
    // The newest letter with this id, or null (valid as for GetLetter).
    Letter* FindNewestLetter(int32_t id);
    const Letter* FindNewestLetter(int32_t id) const;
    int32_t CountLetters(int32_t id) const;
    // Every mission with the tag (failed ones only with countFailed) is done, and there is at least one.
    bool HasFinishedMission(int32_t tag, bool countFailed) const;
    bool IsMissionRunning(int32_t tag) const;
    bool IsMissionRunningOrSucceeded(int32_t tag) const;

    std::vector<std::unique_ptr<Mission>> missions; // every mission added, in order; empty entries after a load
    std::vector<std::unique_ptr<Task>> tasks;       // the active task list, owning; done tasks first after a step
    std::vector<std::unique_ptr<Task>> scratch;     // work list of the re-sort
    std::vector<Letter> mailbox;                    // oldest first, at most 512
    GeneratorDlcSimulation* simulation = nullptr;
    uint16_t nextSequence = 0; // 0..511
    int32_t nextTaskId = 0;
    bool started = false; // the campaign-start broadcast has been made

private:
    void EvaluateMission(Mission& mission);
    void SortDoneFirst();
};

} // namespace campaign
