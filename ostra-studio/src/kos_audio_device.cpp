// Audio devices: source creation and the deletion handshake. Main thread.
#include "kos_audio_device.h"

#include "kos_audio_buffer.h"
#include "kos_audio_result.h"

namespace {
constexpr const char* kAudioDeviceSourceFile = "kos_audio_device";
} // namespace

koAudioDevice::koAudioDevice(int32_t api) : koAudioSystemObject("koAudioDevice", api) {}

koAudioDevice::~koAudioDevice() {
    // Cleared in the body, while the mixer member still exists, because a mixer source's
    // destructor takes itself out of the mixer's table.
    sources.Clear();
}

int koAudioDevice::NewSource(const koAudioParameters& parameters, int32_t sampleCount, bool ownRing,
                             koAudioSource** source) {
    if (source == nullptr) {
        return koResult::kInvalidArgument;
    }
    *source = nullptr;
    koMixerAudioSource* created = sources.New<koMixerAudioSource>(api, &mixer, parameters, sampleCount);
    if (created == nullptr) {
        return koResult::kSourceBufferCreationFailed;
    }
    // Initialize also enters the source in the mixer's table, so the output thread may visit it
    // from here on.
    const int code = created->Initialize(ownRing);
    if (code != koResult::kSuccess) {
        sources.Remove(created->index, true);
        return code;
    }
    *source = created;
    return koResult::kSuccess;
}

int koAudioDevice::CreateSource(const koAudioParameters& parameters, int32_t sampleCount, koAudioSource** source) {
    // NewSource only returns its code; raising is left to the two CreateSource overloads, so a
    // failure is raised here once.
    return koRaiseAudio(NewSource(parameters, sampleCount, true, source), this, kAudioDeviceSourceFile);
}

int koAudioDevice::CreateSource(koAudioBuffer* buffer, koAudioSource** source) {
    if (buffer == nullptr || source == nullptr) {
        if (source != nullptr) {
            *source = nullptr;
        }
        return koRaiseAudio(koResult::kInvalidArgument, this, kAudioDeviceSourceFile);
    }
    // Created without a ring: format and length come from the buffer itself, so SetDataBuffer can
    // play its block directly. Until then the source has no samples and the mixer skips it.
    int code = NewSource(buffer->GetParameters(), buffer->GetSampleCount(), false, source);
    if (code == koResult::kSuccess && (*source)->SetDataBuffer(buffer) != koResult::kSuccess) {
        sources.Remove((*source)->index, true);
        *source = nullptr;
        code = koResult::kSourceBufferCreationFailed;
    }
    return koRaiseAudio(code, this, kAudioDeviceSourceFile);
}

int koAudioDevice::ReleaseFinishedSources() {
    return koResult::kSuccess;
}

int koAudioDevice::DestroySource(koAudioSource* source) {
    if (source == nullptr) {
        return koRaiseAudio(koResult::kInvalidArgument, this, kAudioDeviceSourceFile);
    }
    const int32_t slot = source->index;
    // An index alone proves nothing, since a source of another device can carry the same one; the
    // slot must hold this very pointer. The source must still be alive, as its index is read
    // first.
    if (slot < 0 || slot >= sources.GetCount() || sources.Get(slot) != source) {
        return koRaiseAudio(koResult::kIncompatibleObject, this, kAudioDeviceSourceFile);
    }
    // Only marks the source. DeleteReleasedSources removes it later, once the release has been
    // acknowledged as well.
    source->RequestDeletion();
    return koResult::kSuccess;
}

void koAudioDevice::DeleteReleasedSources() {
    for (int32_t i = 0; i < sources.GetCount();) {
        koAudioSource* source = sources.Get(i);
        if (source->IsDeletionRequested() && source->IsReleaseAcknowledged()) {
            source->Destroy();
            // The index stays put after a removal, so whichever source now occupies slot i is
            // examined too.
            sources.Remove(i, true);
        } else {
            ++i;
        }
    }
}
