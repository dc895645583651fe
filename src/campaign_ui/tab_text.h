// Texts and icons of the control panel's TASKS, MAILBOX and MARKETPLACE lists. Pure functions; any thread.
#pragma once

#include <cstdint>

namespace campaign_ui {

// List icons.
constexpr int32_t kIconUnreadLetter = 0;
constexpr int32_t kIconReadLetter = 1;
constexpr int32_t kIconOpenTask = 2; // open or cancelled
constexpr int32_t kIconFinishedTask = 3;
constexpr int32_t kIconFailedTask = 4;
constexpr int32_t kIconEnginePart = 5;
constexpr int32_t kIconService = 6;

// Icon of a task entry: cancelled before failed before done.
int32_t TaskIcon(bool cancelled, bool failed, bool done);

// The mailbox's short name of a letter sender (the letter id's bits 9 and up): "OB", "MP", ... "??"; empty for
// an unknown sender.
const char* SenderShortName(int32_t sender);

// What the marketplace list needs of one part's state.
struct PartListState {
    bool repairing = false;
    bool workInProgress = false; // installing, or a service under way
    bool service = false;        // a service part (boiler descaling) rather than an engine part
    int32_t installedLevel = 0;
    int32_t availableLevel = 0;
    int32_t highestOwnedLevel = -1; // -1 when no level is owned
    int32_t seenCardLevel = 0;      // the level shown when the part's card was last viewed
};

// The marketplace subtitle of a part: the first that holds of REPAIRING, INSTALLING, UPGRADE PURCHASED, NEW PARTS,
// UPGRADE AVAILABLE, IN PROGRESS and PAID, else empty.
const char* PartStatusText(const PartListState& part);

} // namespace campaign_ui
