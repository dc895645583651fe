// The task factory: builds a task of any catalogue type with its text and default fields. Used by the
// townspeople's scripts and by loading a campaign. Any thread (the task is then used on the simulation thread).
#pragma once

#include <cstdint>
#include <memory>

#include "campaign/task.h"

namespace campaign {

constexpr int32_t kFirstTaskType = 1;
constexpr int32_t kLastTaskType = 40;

// A new, unbound task of the type (1..40) with id -1 and its own fields at their defaults; null for type 6 (no
// such task) and for any value outside 1..40.
std::unique_ptr<Task> CreateTask(int32_t type);

} // namespace campaign
