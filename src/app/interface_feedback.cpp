// The interface's notices: shown through the notification queue and heard by the listener; the two standard
// access warnings.
#include "app/interface_feedback.h"

#include "app/game_application.h"
#include "ui/game_notifications.h"
#include "ui/notification_request.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Builds the warning cards and the save-file cards and sends them through PostNotification, which
// tells the listener first and then the queue. The two access warnings share one template and
// differ only in title and text, while ShowFileNotices makes one card for each text it collects.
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

// Either receiver may be absent: the listener still gets the request when there is no queue to
// show it.
void GameApplication::PostNotification(const NotificationRequest& request) {
    if (feedbackListener != nullptr) {
        feedbackListener->NotificationPosted(request);
    }
    if (notifications != nullptr) {
        notifications->Post(request);
    }
}

void GameApplication::NotifyNoAccess() {
    PostNotification(AccessWarning("NO ACCESS", "You don't have access to this control right now."));
}

// The save manager's texts come before the mode manager's, and an absent manager adds nothing.
// These requests leave MuteRepeatedSound and UniqueTitle at their defaults, although they share
// one title.
void ShowFileNotices(GameApplication& app) {
    std::vector<std::string> texts =
        app.saveManager != nullptr ? app.saveManager->TakeNotices() : std::vector<std::string>{};
    if (app.gameModes != nullptr) {
        for (std::string& text : app.gameModes->TakeNotices()) {
            texts.push_back(std::move(text));
        }
    }
    for (const std::string& text : texts) {
        std::fprintf(stderr, "varnholt: %s\n", text.c_str());
        NotificationRequest request;
        request.Title = "SAVE FILE";
        request.Text = text;
        request.Icon = "IconWarning";
        request.Sound = "RejectedTransaction_01";
        request.PlaySound = true;
        app.PostNotification(request);
    }
}

void GameApplication::NotifyGamePaused() {
    PostNotification(AccessWarning("GAME PAUSED", "Simulation controls can't be adjusted while paused."));
}
