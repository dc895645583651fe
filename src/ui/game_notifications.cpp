// The notification queue.
#include "ui/game_notifications.h"

#include "app/game_application.h"
#include "asset_manager.h"
#include "graphics/shaders.h"
#include "ui/game_notification.h"
#include "ui/model_icon.h"

#include <algorithm>

// Post only fills the queue; LateRender puts the cards up. The request on screen stays at the
// front until its card is gone, so it still counts as a duplicate and towards the limit.
void GameNotifications::Post(const NotificationRequest& request) {
    if (request.UniqueTitle && std::any_of(Queue.begin(), Queue.end(),
                                           [&](const NotificationRequest& q) { return q.Title == request.Title; })) {
        return;
    }
    if (Queue.size() >= kMaxQueued) {
        return;
    }
    // Must be worked out before the push: afterwards the last element is the new request itself
    // and the sounds would always match.
    const bool repeatsSound = !Queue.empty() && Queue.back().Sound == request.Sound;
    Queue.push_back(request);
    if (request.MuteRepeatedSound && repeatsSound) {
        Queue.back().PlaySound = false;
    }
}

void GameNotifications::LateRender() {
    // Gone once it deleted itself; one no longer among the children was removed by someone else.
    const bool currentGone =
        Current != nullptr &&
        (std::find(children.begin(), children.end(), Current) == children.end() || Current->Deleted);
    // The search among the children comes before the read of Deleted, so a pointer to a container
    // already removed is not followed. The request leaves the queue together with its card, and
    // the next one can go up in this same call.
    if (currentGone) {
        Queue.erase(Queue.begin());
        Current = nullptr;
    }
    if (Current != nullptr || Queue.empty()) {
        return;
    }
    const NotificationRequest& request = Queue.front();
    Current = AddChild<GameNotificationContainer>();
    // The card already exists here because the container creates it in OnInitialize.
    GameNotification* card = Current->Card;
    card->Title = request.Title;
    card->Text = request.Text;
    card->PlaySound = request.PlaySound;
    card->SoundAsset = request.Sound.empty() ? nullptr : app->GetAssets().GetAudioAsset(request.Sound);
    card->IconSprite = ModelIcon::AddTo(card, request.Icon, 0.85f, 1.0f);
    card->IconSprite->StageOverride = Shaders::kUiStageFlags;
    card->IconSprite->SpriteLayer = 98;
    card->IconSprite->TintWeight = 1.0f;
}
