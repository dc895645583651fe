// Texts and icons of the control panel's lists. Pure functions; any thread.
#include "campaign_ui/tab_text.h"

namespace campaign_ui {

// Turns task, sender and part states into list icons and short texts by testing conditions in
// order of priority, so a cancelled task gets the open icon even if it also failed or is done.
int32_t TaskIcon(bool cancelled, bool failed, bool done) {
    if (cancelled) {
        return kIconOpenTask;
    }
    if (failed) {
        return kIconFailedTask;
    }
    return done ? kIconFinishedTask : kIconOpenTask;
}

const char* SenderShortName(int32_t sender) {
    constexpr const char* kShortNames[] = {"OB", "MP", "TB", "FD", "OO", "RWO", "QOR", "??"};
    return (sender >= 1 && sender <= 8) ? kShortNames[sender - 1] : "";
}

const char* PartStatusText(const PartListState& part) {
    if (part.repairing) {
        return "REPAIRING";
    }
    if (part.workInProgress && !part.service) {
        return "INSTALLING";
    }
    // With installed 1, owned 2 and available 3, the purchase hides both the new parts and the
    // available upgrade.
    if (!part.service && part.installedLevel < part.highestOwnedLevel) {
        return "UPGRADE PURCHASED";
    }
    if (part.seenCardLevel < part.availableLevel) {
        return "NEW PARTS";
    }
    if (!part.service && part.installedLevel < part.availableLevel) {
        return "UPGRADE AVAILABLE";
    }
    // Tested before "PAID", which would otherwise hide running work on a paid service.
    if (part.service && part.workInProgress) {
        return "IN PROGRESS";
    }
    if (part.service && part.highestOwnedLevel >= 0) {
        return "PAID";
    }
    return "";
}

} // namespace campaign_ui
