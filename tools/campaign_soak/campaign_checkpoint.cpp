// The campaign's save file written and read outside the game: the same sections in the same order as the game's
// mode writes them, with a controls section at its defaults, since the rig runs no view.
#include "campaign_checkpoint.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "app/serializer.h"
#include "campaign/generator_dlc.h"
#include "simulation/common_controls_extension.h"

namespace campaign {

namespace {

void SerializeSections(CampaignRig& rig, Serializer& archive) {
    CommonControlsExtension controls; // the view's listener and values: nothing the campaign's course depends on
    rig.simulation->Serialize(&archive);
    rig.engine->Serialize(&archive);
    controls.Serialize(&archive);
}

} // namespace

bool CampaignCheckpoint::Write(CampaignRig& rig, const std::string& path) {
    Serializer archive;
    archive.BeginWrite(GeneratorDlc::kModeId, Serializer::kCurrentVersion);
    SerializeSections(rig, archive);
    if (archive.HasFailed()) {
        return false;
    }
    const std::string temporary = path + ".tmp";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(archive.Data()), static_cast<std::streamsize>(archive.Size()));
        if (!file.flush()) {
            std::remove(temporary.c_str());
            return false;
        }
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

bool CampaignCheckpoint::Read(CampaignRig& rig, const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (!file.is_open() || bytes.empty()) {
        std::fprintf(stderr, "%s: cannot be read\n", path.c_str());
        return false;
    }
    Serializer archive;
    archive.SetData(bytes.data(), bytes.size());
    archive.BeginRead();
    if (!archive.IsValid() || archive.kind != GeneratorDlc::kModeId) {
        std::fprintf(stderr, "%s: not a campaign save\n", path.c_str());
        return false;
    }
    SerializeSections(rig, archive);
    if (archive.HasFailed()) {
        std::fprintf(stderr, "%s: cut short\n", path.c_str());
        return false;
    }
    // As the mode does on loading: the input the simulation last took is where the controls stand.
    rig.Input() = rig.simulation->GetChannel().CurrentInput();
    rig.engine->inputChannel.PendingRecord() = rig.engine->inputChannel.InterpolatedRecord();
    // The engine's surroundings are not in the save: set from the loaded campaign and engine, as the mode does.
    rig.simulation->UpdateEngineSurroundings();
    return true;
}

} // namespace campaign
