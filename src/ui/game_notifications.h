// The application's one notification queue: requests are copied in (duplicates and floods dropped) and shown
// one at a time, in order, each on its own sliding card. Post works at any time; the cards run only while the
// game runs. Main thread only.
#pragma once

#include "graphics/game_object.h"
#include "ui/notification_request.h"

#include <vector>

class GameNotificationContainer;

class GameNotifications : public GameObject {
public:
    static constexpr size_t kMaxQueued = 8;

    // Queues a copy: dropped when its title is unique and already queued, or when the queue is full; its sound
    // is muted when it asks so and the request queued last has the same sound.
    void Post(const NotificationRequest& request);
    void OnInitialize() override { Current = nullptr; }
    // Moves on from a card that has slid out, and puts up the first waiting request.
    void LateRender() override;

    std::vector<NotificationRequest> Queue;       // first: the request on screen, if any; at most kMaxQueued
    GameNotificationContainer* Current = nullptr; // child showing Queue's first request, or none
};
