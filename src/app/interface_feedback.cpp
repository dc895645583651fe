// The interface's sound requests and the two standard notices.
#include "app/game_application.h"
#include "ui/notification_request.h"

namespace {

constexpr int32_t kSoundGroupCount = 9;

NotificationRequest AccessWarning(const char* title, const char* text) {
    NotificationRequest request;
    request.Title = title;
    request.Text = text;
    request.Icon = "IconWarning";
    request.Sound = "RejectedTransaction_01";
    request.PlaySound = true;
    request.MuteRepeatedSound = true;
    request.UniqueTitle = true;
    return request;
}

} // namespace

void GameApplication::PlaySound(int32_t group, float volume, bool usesSimulationVolume) {
    if (group < 0 || group >= kSoundGroupCount) {
        return;
    }
    if (feedbackListener != nullptr) {
        feedbackListener->SoundRequested(group, volume, usesSimulationVolume);
    }
}

void GameApplication::PostNotification(const NotificationRequest& request) {
    if (feedbackListener != nullptr) {
        feedbackListener->NotificationPosted(request);
    }
}

void GameApplication::NotifyNoAccess() {
    PostNotification(AccessWarning("NO ACCESS", "You don't have access to this control right now."));
}

void GameApplication::NotifyGamePaused() {
    PostNotification(AccessWarning("GAME PAUSED", "Simulation controls can't be adjusted while paused."));
}
