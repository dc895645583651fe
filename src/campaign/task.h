// Base of the campaign's tasks: one objective of a mission shown in the task list, driven by CampaignProgress
// through start, per-step update, fail/complete tests and finish. Simulation thread only.
#pragma once

#include <cstdint>

class Serializer;

namespace campaign {

class GeneratorDlcSimulation;

class Task {
public:
    // type 1..40, the factory's key and the saved identity; text is a string literal that outlives the task.
    Task(int32_t type, const char* text) : type(type), text(text) {}
    virtual ~Task() = default;
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;

    // Called once when the task fails or is cancelled with its mission.
    virtual void OnFailed() {}
    // Every campaign step while the mission runs, also after the task is done; gameDt in game seconds.
    virtual void Update(double /*gameDt*/) {}
    // Once, when its mission is added (after the task has its id and simulation).
    virtual void OnStart() {}
    // Tested every step until the task is done; failure is tested first and wins.
    virtual bool IsComplete() const = 0;
    virtual bool IsFailed() const { return false; }
    // Once, after the task has been found complete or failed (not when cancelled).
    virtual void OnFinished() {}
    // The subclass's own saved fields, after the base fields CampaignProgress saves. Reads and writes.
    virtual void Serialize(Serializer* /*archive*/) {}

    GeneratorDlcSimulation* simulation = nullptr; // set when the mission is added, and on load
    int32_t type = 0;
    const char* text = "";  // shown in the task list and the completion notification
    bool cancelled = false; // abandoned because its mission failed
    bool done = false;      // finished: success, failure or cancellation
    bool failed = false;
    int32_t id = -1; // -1 until its mission is added, then unique within the campaign
};

} // namespace campaign
