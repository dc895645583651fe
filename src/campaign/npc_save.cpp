// Saving and loading a townsperson: regard, boiler watch, the event queue and the pending letters, then the
// script's own fields. Simulation thread (inside the campaign's serialise operation), or the main thread while
// the campaign is detached.
#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <utility>

#include "app/serializer.h"
#include "campaign/npc.h"

namespace campaign::wvdlc {

namespace {

void SerializeDelay(Serializer* archive, double& delay) {
    archive->SerializeDouble(delay, 0.0, -DBL_MAX, DBL_MAX);
}

// A 32-bit value kept in a 64-bit field of the file.
void SerializeWide(Serializer* archive, int32_t& value) {
    uint64_t stored = static_cast<uint32_t>(value);
    archive->SerializeUInt64(stored, 0, UINT64_MAX);
    value = static_cast<int32_t>(static_cast<uint32_t>(stored));
}

} // namespace

// Works on copies: writing leaves the townsperson as it is, and a load keeps the read values only when the archive
// has not failed.
void Npc::Serialize(Serializer* archive) {
    double savedRegard = regard;
    bool savedBoilerSeen = boilerBrokenSeen;
    std::vector<NpcEvent> savedEvents(events.begin(), events.begin() + std::min(events.size(), kMaxEvents));
    std::vector<PendingLetter> savedLetters(
        pendingLetters.begin(), pendingLetters.begin() + std::min(pendingLetters.size(), kMaxPendingLetters));

    archive->SerializeDouble(savedRegard, 0.0, 0.0, 1.0);
    archive->SerializeBool(savedBoilerSeen);
    uint16_t eventCount = static_cast<uint16_t>(savedEvents.size());
    uint16_t letterCount = static_cast<uint16_t>(savedLetters.size());
    archive->SerializeUInt16(eventCount, 0, kMaxEvents);
    archive->SerializeUInt16(letterCount, 0, kMaxPendingLetters);
    savedEvents.resize(eventCount);
    savedLetters.resize(letterCount);
    for (NpcEvent& event : savedEvents) {
        archive->SerializeUInt16(event.type, 0, UINT16_MAX);
        SerializeDelay(archive, event.delay);
        archive->SerializeBytes(event.payload.data(), event.payload.size());
    }
    for (PendingLetter& letter : savedLetters) {
        SerializeWide(archive, letter.id);
        uint32_t reward = static_cast<uint32_t>(letter.reward);
        archive->SerializeUInt32(reward, 0, UINT32_MAX);
        letter.reward = static_cast<int32_t>(reward);
        SerializeDelay(archive, letter.delay);
        SerializeWide(archive, letter.responseType);
    }
    if (archive->IsWriting()) {
        SerializeExtra(archive);
        return;
    }

    // A script's own fields may look at, and add to, the loaded queue: it is taken over first, and the previous
    // state is put back when the archive fails.
    std::swap(regard, savedRegard);
    std::swap(boilerBrokenSeen, savedBoilerSeen);
    events.swap(savedEvents);
    pendingLetters.swap(savedLetters);
    inFlight.clear();
    inFlightIndex = 0;
    SerializeExtra(archive);
    if (archive->HasFailed()) {
        std::swap(regard, savedRegard);
        std::swap(boilerBrokenSeen, savedBoilerSeen);
        events.swap(savedEvents);
        pendingLetters.swap(savedLetters);
        return;
    }
    if (!HasEvent(kResumed)) {
        PushEvent(kResumed, 0.0);
    }
}

} // namespace campaign::wvdlc
