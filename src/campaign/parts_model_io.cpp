// Saving and loading the parts model. Fields added in later file versions sit behind version gates; files
// written just before the frequency changer (69) and the clutch (79) became parts drop those parts back to
// their first level.
#include <algorithm>
#include <cfloat>

#include "app/serializer.h"
#include "campaign/parts_model.h"

namespace campaign {
namespace {

// Carries the checklist states, then the parts with their timers and durations, through one
// archive in a fixed order. Saving and loading share the same calls, so the order of the calls is
// the file layout and a new field needs its own gate. After a load, two fix-ups keyed to exact
// file versions correct the levels. The effects of the other installed levels are not applied
// here; ApplyInstalledLevels does that.
constexpr int32_t kConverterPartVersion = 70;
constexpr int32_t kClutchPartVersion = 80;
constexpr int32_t kWorkProgressVersion = 61;
constexpr int32_t kWorkDurationVersion = 79;
constexpr double kMaxWorkDuration = 86400.0; // game s

void SerializeValueAndFlag(Serializer& archive, double& value, bool& flag) {
    archive.SerializeDouble(value, 0.0, 0.0, DBL_MAX);
    archive.SerializeBool(flag);
}

// Levels are stored as 0..3; a part with fewer levels is brought down to its last one.
void SerializeLevel(Serializer& archive, int32_t& level, int32_t levelCount) {
    archive.SerializeInt32(level, 0, kPartLevelSlots - 1);
    // With levelCount 3, a stored 3 becomes 2. The cap also runs while saving, so the level in
    // memory can change too.
    level = std::min(level, levelCount - 1);
}

} // namespace

void PartsModel::Serialize(Serializer& archive) {
    for (int32_t i = 0; i < kConditionCount; ++i) {
        // Condition 12 shares the frequency changer's gate; the other conditions use 0.
        Serializer::VersionGate gate(archive, i == 12 ? kConverterPartVersion : 0);
        ConditionState& c = conditionStates[static_cast<size_t>(i)];
        SerializeValueAndFlag(archive, c.holdTimer, c.holds);
    }
    for (int32_t i = 0; i < kPartCount; ++i) {
        const int32_t since =
            i == kPartFrequencyChanger ? kConverterPartVersion : (i == kPartClutch ? kClutchPartVersion : 0);
        Serializer::VersionGate gate(archive, since);
        const PartCatalogueEntry& entry = PartCatalogue(i);
        PartState& state = parts[static_cast<size_t>(i)];
        SerializeLevel(archive, state.installedLevel, entry.levelCount);
        SerializeLevel(archive, state.workLevel, entry.levelCount);
        SerializeLevel(archive, state.availableLevel, entry.levelCount);
        // All slots are written even for a part with fewer levels, so the catalogue's level count
        // doesn't alter the layout.
        for (size_t j = 0; j < kPartLevelSlots; ++j) {
            archive.SerializeDouble(state.condition[j], 1.0, 0.0, 1.0);
            archive.SerializeBool(state.owned[j]);
            archive.SerializeBool(state.failed[j]);
        }
        archive.SerializeBool(state.conditionsMet);
        archive.SerializeBool(state.repairing);
        archive.SerializeBool(state.installing);
        WorkTimer& work = workTimers[static_cast<size_t>(i)];
        {
            Serializer::VersionGate progressGate(archive, kWorkProgressVersion);
            archive.SerializeDouble(state.workProgress, 0.0, 0.0, 1.0);
            SerializeValueAndFlag(archive, work.timer, work.busy);
        }
        {
            // Separate from the progress gate because the duration joined the format later, at 79
            // instead of 61.
            Serializer::VersionGate durationGate(archive, kWorkDurationVersion);
            archive.SerializeDouble(workDuration[static_cast<size_t>(i)], 0.0, 0.0, kMaxWorkDuration);
        }
    }
    if (!archive.IsReading()) {
        return;
    }
    // Matches version 69 alone, not older files. The limit is set directly because plant
    // parameters are not saved; without a plant the levels still drop.
    if (archive.version == kConverterPartVersion - 1) {
        if (plant) {
            plant->SetConverterLimit(75.0);
        }
        parts[kPartFrequencyChanger].installedLevel = 0;
        parts[kPartFrequencyChanger].workLevel = 0;
    }
    // Same treatment for version 79. Only the installed and work levels are reset; ownership and
    // condition stay as the loop left them.
    if (archive.version == kClutchPartVersion - 1) {
        if (plant) {
            plant->SetClutchCapacity(0.65);
        }
        parts[kPartClutch].installedLevel = 0;
        parts[kPartClutch].workLevel = 0;
    }
}

} // namespace campaign
