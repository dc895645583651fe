// A short message to the player, as every poster fills it in and the notification queue copies it. Main thread.
#pragma once

#include <string>

struct NotificationRequest {
    std::string Title;              // first line; the identity for UniqueTitle
    std::string Text;               // second line
    std::string Icon;               // model asset drawn at the left of the card
    std::string Sound;              // audio asset played when the card arrives
    bool PlaySound = false;         // play Sound when the card arrives
    bool MuteRepeatedSound = false; // no sound when the request queued last has the same Sound
    bool UniqueTitle = false;       // dropped when one with the same Title is already queued

    bool operator==(const NotificationRequest&) const = default;
};
