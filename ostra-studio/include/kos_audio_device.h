// An audio output device: its sources, the mixer that plays them and the state of its connection. Main thread,
// except that a source's own user may be another thread (see koAudioSource) and the output thread runs the mixer.
#pragma once

#include "kos_audio_mixer.h"
#include "kos_audio_parameters.h"
#include "kos_dynamic_array.h"
#include "kos_object.h"

#include <cstdint>
#include <string>

class koAudioBuffer;
class koAudioSource;
class koWindow;

class koAudioDevice : public koAudioSystemObject {
public:
    explicit koAudioDevice(int32_t api);
    ~koAudioDevice() override;                            // deletes the sources; the output must be closed

    // A source playing buffer's samples (shared with other sources, not copied). 1 for null arguments, 63 when
    // the source cannot be made; the output is null on failure.
    virtual int CreateSource(koAudioBuffer* buffer, koAudioSource** source);
    // A source with a zeroed ring of sampleCount frames in the given format, stopped. 1 for a null output, 63
    // when the source cannot be made; the output is null on failure and no source is left behind.
    virtual int CreateSource(const koAudioParameters& parameters, int32_t sampleCount, koAudioSource** source);
    // Does nothing and answers 0: a played-out once-source stays until its owner and the device let it go, so a
    // caller that still polls its mode never finds it freed underneath.
    virtual int ReleaseFinishedSources();
    // The device's half of the deletion handshake. 1 for null, 6 for a source of another device.
    virtual int DestroySource(koAudioSource* source);

    int CreateSourceFromBuffer(koAudioBuffer* buffer, koAudioSource** source) { return CreateSource(buffer, source); }

    // Deletes every source whose owner and device have both let it go (koAudioSystem::Update). Main thread.
    void DeleteReleasedSources();

    int32_t GetSourceCount() const { return sources.GetCount(); }
    koAudioSource* GetSource(int32_t index) const { return sources.Get(index); }   // 0 <= index < count
    const std::string& GetDescription() const { return description; } // UTF-8; valid until the next survey
    koWindow* GetWindow() const { return window; }
    bool IsConnected() const { return connected != 0; }
    bool IsAvailable() const { return available != 0; }
    const std::string& GetIdentity() const { return identity; }
    koAudioMixer& GetMixer() { return mixer; }

protected:
    friend class koAudioSystem;                           // enumeration and connection bookkeeping

    std::string description;                              // UTF-8, as the platform describes the device
    std::string identity;                                 // how the platform names the device; empty = default
    koWindow* window = nullptr;
    uint8_t connected = 0;
    uint8_t available = 0;
    koAudioMixer mixer;                                   // declared before sources, which unregister from it
    koDynamicArray<koAudioSource> sources;

    // Appends a source of the platform's kind to sources, ready to play; ownRing: it gets a zeroed ring of its own
    // (otherwise it will play a buffer's block). On failure the output is null and no source is left behind.
    virtual int NewSource(const koAudioParameters& parameters, int32_t sampleCount, bool ownRing,
                          koAudioSource** source);
};
