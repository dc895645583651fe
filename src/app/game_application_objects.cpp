// The object passes of the frame loop: activation, removal, begin-frame, pulses, update, process and render.
// Each pass is one loop over the active list.
#include "app/game_application.h"

#include "graphics/game_object.h"
#include "ui/game_notifications.h"

#include <algorithm>

float GameApplication::ObjectFrameStep(float frameLength) {
    if (!(frameLength > 0.0f)) {
        return 0.0f;
    }
    return std::min(frameLength, kMaxFrameStep);
}

void GameApplication::ActivatePendingObjects() {
    while (!pendingObjects.empty()) {
        GameObject* object = pendingObjects.front();
        pendingObjects.pop_front();
        object->OnActivate();
        activeObjects.push_back(object);
    }
}

// The survivors keep their order; references are cleared before OnDestroy so nothing reaches a freed object.
void GameApplication::RemoveDeletedObjects() {
    for (GameObject* object : activeObjects) {
        object->PurgeDeletedChildren();
    }
    std::vector<GameObject*> removed;
    std::erase_if(activeObjects, [&removed](GameObject* object) {
        if (object->Deleted) {
            removed.push_back(object);
        }
        return object->Deleted;
    });
    for (GameObject* object : removed) {
        ForgetObject(object);
        object->OnDestroy();
        delete object;
    }
}

void GameApplication::ForgetObject(const GameObject* object) {
    if (captured == object) {
        captured = nullptr;
    }
    if (hovered == object) {
        hovered = nullptr;
    }
    if (scrollTarget == object) {
        scrollTarget = nullptr;
    }
    if (notifications == object) {
        notifications = nullptr;
    }
}

void GameApplication::BeginObjectFrame() {
    for (GameObject* object : activeObjects) {
        object->BeginFrame();
    }
}

void GameApplication::StepPulses(float dt) {
    for (Blinker& pulse : pulses) {
        pulse.active = true;
    }
    pulses[kPausedActivePulse].Update(dt);
    pulses[kPausedHighlightPulse].Update(dt);
    if (!paused) {
        pulses[kActivePulse].Update(dt);
        pulses[kHighlightPulse].Update(dt);
    }
}

// Objects queued while a pass runs go to the pending queue and join at the next activation.
void GameApplication::UpdateObjects(float dt) {
    for (GameObject* object : activeObjects) {
        if (!object->Deleted) {
            object->RunUpdate(dt);
        }
    }
}

void GameApplication::ProcessObjects(float dt) {
    for (GameObject* object : activeObjects) {
        if (!object->IsHidden() && !object->Deleted && MayRun(object)) {
            object->RunProcess(dt);
        }
    }
}

// Objects marked deleted during the frame still render until their removal.
void GameApplication::RenderObjects() {
    for (GameObject* object : activeObjects) {
        object->RunRender();
    }
    for (GameObject* object : activeObjects) {
        object->RunLateRender();
    }
}

bool GameApplication::MayRun(const GameObject* object) const {
    return !paused || object->IsRunningWhilePaused();
}

bool GameApplication::IsEligible(const GameObject* object) const {
    return MayRun(object) && (!object->IsHidden() || object->InteractiveWhenHidden);
}
