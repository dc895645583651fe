// Saving and loading CampaignProgress: the Mailbox, the active task list and the missions, whose tasks are stored
// by id and resolved against the task list loaded before them. Simulation thread (inside the campaign's serialise
// operation), or the main thread while the campaign is detached.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <utility>

#include "app/serializer.h"
#include "campaign/campaign_progress.h"
#include "campaign/task_catalogue.h"

namespace campaign {

namespace {

// File versions that added fields; older files leave them at their defaults.
constexpr int32_t kTaskCancelledVersion = 64;
constexpr int32_t kMissionFailedVersion = 90;

// Task types of the key hand-over: once the keys are collected, a later engine-start task is the generator start.
constexpr int32_t kCollectKeysType = 37;
constexpr int32_t kStartEngineType = 9;
constexpr int32_t kStartGeneratorType = 39;

constexpr uint32_t kNoTaskId = 0xFFFFFFFFu;

// What a load builds before it replaces the live state.
struct LoadedProgress {
    std::vector<Letter> mailbox;
    std::vector<std::unique_ptr<Task>> tasks;
    std::vector<std::unique_ptr<Mission>> missions;
    uint16_t nextSequence = 0;
    int32_t nextTaskId = 0;
    bool started = false;
};

void SerializeCount(Serializer* archive, uint64_t& count, uint64_t max) {
    archive->SerializeUInt64(count, 0, max);
}

void SerializeLetters(Serializer* archive, std::vector<Letter>& letters) {
    for (Letter& letter : letters) {
        uint32_t low = letter.Low();
        uint32_t high = letter.High();
        archive->SerializeUInt32(low, 0, UINT32_MAX);
        archive->SerializeUInt32(high, 0, UINT32_MAX);
        letter = Letter::FromHalves(low, high);
    }
}

// The base fields of a task, then its own. Works on copies so that writing leaves the task as it is.
void SerializeTaskRecord(Serializer* archive, Task& task) {
    uint32_t id = static_cast<uint32_t>(task.id);
    bool done = task.done;
    bool failed = task.failed;
    bool cancelled = task.cancelled;
    archive->SerializeUInt32(id, 0, UINT32_MAX);
    archive->SerializeBool(done);
    archive->SerializeBool(failed);
    {
        Serializer::VersionGate gate(archive, kTaskCancelledVersion);
        archive->SerializeBool(cancelled);
    }
    task.id = static_cast<int32_t>(id);
    task.done = done;
    task.failed = failed;
    task.cancelled = cancelled;
    task.Serialize(archive);
}

// The mission record after its tag. Reading resolves task ids in `taskList`; an id it does not hold fails the
// archive.
void SerializeMissionRecord(Serializer* archive, Mission& mission, const std::vector<std::unique_ptr<Task>>& taskList) {
    bool done = mission.done;
    uint32_t reservedId = static_cast<uint32_t>(mission.reservedId);
    bool failed = mission.failed;
    archive->SerializeBool(done);
    archive->SerializeUInt32(reservedId, 0, UINT32_MAX);
    {
        Serializer::VersionGate gate(archive, kMissionFailedVersion);
        archive->SerializeBool(failed);
    }
    uint64_t count = std::min<uint64_t>(mission.tasks.size(), CampaignProgress::kMaxMissionTasks);
    SerializeCount(archive, count, CampaignProgress::kMaxMissionTasks);
    if (archive->IsReading()) {
        mission.done = done;
        mission.reservedId = static_cast<int32_t>(reservedId);
        mission.failed = failed;
        mission.tasks.assign(count, nullptr);
    }
    for (size_t i = 0; i < count; ++i) {
        Task*& task = mission.tasks[i];
        uint32_t id = task != nullptr ? static_cast<uint32_t>(task->id) : kNoTaskId;
        archive->SerializeUInt32(id, 0, UINT32_MAX);
        if (archive->IsReading() && !archive->HasFailed()) {
            const auto found = std::find_if(taskList.begin(), taskList.end(), [id](const std::unique_ptr<Task>& t) {
                return t != nullptr && t->id == static_cast<int32_t>(id);
            });
            task = found != taskList.end() ? found->get() : nullptr;
            if (task == nullptr) {
                archive->failed = true;
            }
        }
    }
    mission.SerializeExtra(archive);
}

// A factory type read from the file as a catalogue key; values no int32 holds make nothing.
std::unique_ptr<Task> CreateLoadedTask(uint64_t type) {
    return type <= static_cast<uint64_t>(INT32_MAX) ? CreateTask(static_cast<int32_t>(type)) : nullptr;
}

// An engine-start task listed after the keys were collected becomes a generator start with the same base fields.
// Its record was read as the stored type, whose fields the file holds; the replaced task is freed.
void UpgradeAfterKeys(std::unique_ptr<Task>& task) {
    std::unique_ptr<Task> upgraded = CreateTask(kStartGeneratorType);
    upgraded->simulation = task->simulation;
    upgraded->id = task->id;
    upgraded->done = task->done;
    upgraded->failed = task->failed;
    upgraded->cancelled = task->cancelled;
    task = std::move(upgraded);
}

// Keeps the newest 512 letters and makes their sequence numbers consecutive from the oldest, so that lookups by
// sequence always land on the letter the player sees with that number; the next sequence follows the newest.
void NormalizeMailbox(LoadedProgress& loaded) {
    std::vector<Letter>& letters = loaded.mailbox;
    if (letters.size() > CampaignProgress::kMaxLetters) {
        letters.erase(letters.begin(), letters.end() - CampaignProgress::kMaxLetters);
    }
    if (letters.empty()) {
        loaded.nextSequence = std::min<uint16_t>(loaded.nextSequence, Letter::kSequenceCount - 1);
        return;
    }
    const uint32_t first = letters.front().Sequence();
    for (size_t i = 0; i < letters.size(); ++i) {
        letters[i].SetSequence(static_cast<uint32_t>((first + i) % Letter::kSequenceCount));
    }
    loaded.nextSequence = static_cast<uint16_t>((letters.back().Sequence() + 1) % Letter::kSequenceCount);
}

} // namespace

void CampaignProgress::Serialize(Serializer* archive) {
    LoadedProgress copy;
    const bool reading = archive->IsReading();
    if (!reading) {
        copy.mailbox = mailbox;
        copy.nextSequence = nextSequence;
        copy.nextTaskId = nextTaskId;
        copy.started = started;
    }

    archive->SerializeUInt16(copy.nextSequence, 0, UINT16_MAX);
    uint64_t letterCount = copy.mailbox.size();
    SerializeCount(archive, letterCount, kMaxSavedCount);
    copy.mailbox.resize(letterCount);
    SerializeLetters(archive, copy.mailbox);

    archive->Tag("TASK_LIST");
    uint32_t nextId = static_cast<uint32_t>(copy.nextTaskId);
    archive->SerializeUInt32(nextId, 0, UINT32_MAX);
    copy.nextTaskId = static_cast<int32_t>(nextId);
    uint64_t taskCount = std::min<uint64_t>(tasks.size(), kMaxSavedCount);
    SerializeCount(archive, taskCount, kMaxSavedCount);
    std::vector<std::unique_ptr<Task>>& taskList = reading ? copy.tasks : tasks;
    if (reading) {
        copy.tasks.resize(taskCount);
    }
    bool keysCollected = false;
    for (size_t i = 0; i < taskCount; ++i) {
        archive->Tag("TASK");
        std::unique_ptr<Task>& task = taskList[i];
        uint64_t type = task != nullptr ? static_cast<uint32_t>(task->type) : 0;
        archive->SerializeUInt64(type, 0, UINT64_MAX);
        if (reading) {
            task = CreateLoadedTask(type);
        }
        if (task == nullptr) {
            continue; // an unknown type leaves an empty entry and has nothing more stored
        }
        if (reading) {
            task->simulation = simulation;
        }
        SerializeTaskRecord(archive, *task);
        if (reading && keysCollected && type == kStartEngineType) {
            UpgradeAfterKeys(task);
        }
        keysCollected = keysCollected || type == kCollectKeysType;
    }

    archive->Tag("MISSION_LIST");
    uint64_t missionCount = std::min<uint64_t>(missions.size(), kMaxSavedCount);
    SerializeCount(archive, missionCount, kMaxSavedCount);
    if (reading) {
        copy.missions.resize(missionCount);
    }
    for (size_t i = 0; i < missionCount; ++i) {
        archive->Tag("MISSION");
        Mission* mission = reading ? nullptr : missions[i].get();
        Mission placeholder(0); // written in place of an empty entry so the record stays readable
        if (!reading && mission == nullptr) {
            mission = &placeholder;
        }
        uint64_t tag = reading ? 0 : static_cast<uint32_t>(mission->tag);
        archive->SerializeUInt64(tag, 0, UINT64_MAX);
        if (reading) {
            copy.missions[i] = std::make_unique<Mission>(static_cast<int32_t>(static_cast<uint32_t>(tag)));
            mission = copy.missions[i].get();
        }
        if (reading) {
            mission->simulation = simulation;
        }
        SerializeMissionRecord(archive, *mission, taskList);
    }

    archive->SerializeBool(copy.started);

    if (!reading || archive->HasFailed()) {
        return; // a failed load frees what it built and leaves the progress as it was
    }
    NormalizeMailbox(copy);
    int32_t highestId = -1;
    for (const std::unique_ptr<Task>& task : copy.tasks) {
        highestId = task != nullptr ? std::max(highestId, task->id) : highestId;
    }
    mailbox = std::move(copy.mailbox);
    nextSequence = copy.nextSequence;
    // New tasks never reuse an id of a loaded one.
    nextTaskId = highestId < INT32_MAX ? std::max(copy.nextTaskId, highestId + 1) : copy.nextTaskId;
    started = copy.started;
    tasks = std::move(copy.tasks); // the replaced tasks and missions are freed here
    missions = std::move(copy.missions);
    scratch.clear();
}

} // namespace campaign
