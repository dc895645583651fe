// The player's preferences: defaults, "RESET ALL" and the two settings files. Main thread only.
#include "app/settings.h"

#include <cfloat>
#include <cstdint>

#include "app/serializer.h"

// Moves the preferences record to and from two versioned archives with one field list for both
// directions. The order of the calls is the file layout, so a field added later belongs at the
// end, behind a version gate. The reset replaces the whole record and then puts the simulation
// volume back.
void Settings::ResetToDefaults() {
    const float keptVolume = simulationVolume;
    *this = Settings{};
    simulationVolume = keptVolume;
}

void Settings::Serialize(Serializer& settingsArchive, Serializer& localArchive) {
    if (localArchive.IsValid()) {
        Serializer& a = localArchive;
        a.SerializeBool(fullscreen);
        a.SerializeFloat(latency, 0.2f, 0.05f, 0.5f);
        a.SerializeFloat(particleEffects, 0.0f, 0.0f, 1.0f);
        a.SerializeInt32(windowWidth, 16, 8000);
        a.SerializeInt32(windowHeight, 16, 8000);
        // The full range lets negative positions and the unset marker through unchanged.
        a.SerializeInt32(windowX, INT32_MIN, INT32_MAX);
        a.SerializeInt32(windowY, INT32_MIN, INT32_MAX);
        // Stored widened to 64 bits; a negative state sign-extends to a huge value and comes back as 3.
        uint64_t state = static_cast<uint64_t>(static_cast<int64_t>(windowState));
        a.SerializeUInt64(state, 0, 3);
        windowState = static_cast<int32_t>(state);
        a.SerializeBool(vSync);
        a.SerializeFloat(simulationVolume, 1.0f, 0.0f, 1.0f);
        a.SerializeFloat(audioQuality, 0.75f, 0.0f, 1.0f);
        Serializer::VersionGate since102(a, 102);
        a.SerializeBool(trackpadMode);
    }
    if (settingsArchive.IsValid()) {
        Serializer& a = settingsArchive;
        a.SerializeBool(autohideControls);
        a.SerializeBool(reverseValves);
        a.SerializeBool(radialControls);
        {
            Serializer::VersionGate since91(a, 91);
            a.SerializeBool(darkMode);
        }
        // A version 95 file passes the gate for 91 but not this one: it supplies darkMode and
        // leaves these three fields as they were.
        Serializer::VersionGate since102(a, 102);
        a.SerializeBool(zoomToCursor);
        a.SerializeBool(scrollWhenHover);
        a.SerializeBool(trackpadMode);
    }
    // Runs after both blocks, so it applies even when neither archive was valid.
    if (windowState == 1 || windowState == 4) {
        windowState = 0;
    }
}
