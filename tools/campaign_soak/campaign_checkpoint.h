// The campaign's save file as the game writes it (the campaign's section, then the engine's, then the shared
// controls'), written from and read back into a campaign rig, so that a soak can stop and go on from where a player
// who saved and continued would. Main thread of the soak, between host steps.
#pragma once

#include <string>

#include "campaign_rig.h"

namespace campaign {

class CampaignCheckpoint {
public:
    // Writes the rig's campaign to `path`: the whole file appears in one rename, or nothing does. True on success.
    static bool Write(CampaignRig& rig, const std::string& path);
    // Reads the file at `path` into a rig set up but not yet attached, as the game reads a save before the mode
    // runs. False, with the reason on stderr, when the file is missing, is not a campaign save or is cut short.
    static bool Read(CampaignRig& rig, const std::string& path);
};

} // namespace campaign
