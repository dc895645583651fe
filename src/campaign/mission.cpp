// Mission: its task list and the hand-over of its tasks to CampaignProgress. Simulation thread only.
#include "campaign/mission.h"

#include <utility>

#include "campaign/task.h"

namespace campaign {

Mission::Mission(int32_t tag) : tag(tag) {}

Mission::~Mission() = default;

void Mission::AddTask(std::unique_ptr<Task> task) {
    if (task == nullptr) {
        return;
    }
    tasks.push_back(task.get());
    unowned.push_back(std::move(task));
}

std::vector<std::unique_ptr<Task>> Mission::ReleaseTasks() {
    return std::exchange(unowned, {});
}

} // namespace campaign
