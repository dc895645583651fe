// Recorded sound effects played through a fixed pool of voices, each a device source of its own, beside the
// streamed engine sound. Sounds tied to the simulation fade out while the game is paused and back in when it
// resumes. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class koAudioDevice;
class koAudioSource;

namespace obasic {
class AudioAsset;
}

// What the player reads of the application (main thread).
class SoundEffectHost {
public:
    virtual ~SoundEffectHost() = default;
    virtual koAudioDevice* GetCurrentAudioDevice() = 0; // the engine's current device; null when there is none
    virtual bool IsPaused() = 0;                        // the application's paused flag
    virtual float GetSimulationVolume() = 0;            // the simulation-volume setting, 0..1
};

struct SoundVoice;

// One started sound. A caller that asked for the record may change mode (kStop ends the sound) and volume at any
// time; the player applies them at its next update. The record lives until it is finished and not held.
struct SoundPlayback {
    static constexpr int32_t kOnce = 1;
    static constexpr int32_t kLoop = 2;
    static constexpr int32_t kStop = 3;

    int32_t mode = kOnce;
    float volume = 1.0f; // the caller's volume times the asset's own
    obasic::AudioAsset* asset = nullptr;
    SoundVoice* voice = nullptr;
    bool usesSimulationVolume = false;
    bool held = false;     // a caller keeps a pointer; give it back with SoundEffectPlayer::ReleasePlayback
    bool finished = false; // the sound is over and its voice free
};

// A first-order lag toward a target, stepped at a fixed 120 Hz so that fades take the same time at any frame
// rate; each step moves step / (step + time constant) of the way.
struct VoiceGain {
    static constexpr float kStep = 1.0f / 120.0f; // s
    static constexpr float kTimeConstant = 0.1f;  // s

    void Reset(float v) { value = target = v; }
    // Advances by dt toward target, the target moving from the previous one to the new one across the steps.
    void Update(float dt, float newTarget);

    float value = 1.0f;
    float target = 1.0f;
    float accumulator = 0.0f;         // s not yet stepped
    float previousAccumulator = 0.0f; // s left over by the previous update
};

struct SoundVoice {
    bool inUse = false;
    bool pausedStop = false; // the source was stopped because the pause fade reached silence
    SoundPlayback* playback = nullptr;
    koAudioSource* source = nullptr;
    koAudioDevice* device = nullptr; // the device the source belongs to
    VoiceGain gain;
};

class SoundEffectPlayer {
public:
    static constexpr int32_t kVoiceCount = 128;

    SoundEffectPlayer() = default;
    ~SoundEffectPlayer(); // frees the records; the sources belong to their devices (see Release)
    SoundEffectPlayer(const SoundEffectPlayer&) = delete;
    SoundEffectPlayer& operator=(const SoundEffectPlayer&) = delete;

    // Creates voiceCount voices. The host is borrowed and must outlive the player.
    void Initialize(int32_t voiceCount, SoundEffectHost* host);
    // Starts asset on the first free voice. Nothing plays (false, *out untouched) with a null or silent asset,
    // a full pool, no device or a failed source. With out the record is held and given to the caller.
    bool Play(obasic::AudioAsset* asset, float volume, bool usesSimulationVolume, SoundPlayback** out = nullptr,
              bool loop = false);
    // Once a frame: fades, the pause, caller changes, and frees what has finished. dt in s.
    void Update(float dt);
    // The old device is going: every voice playing on it stops, its source goes back to that device, and the
    // voice becomes free (its record finished). Voices on other devices keep playing.
    void ReleaseVoices(koAudioDevice* oldDevice);
    // Gives a held record back; it is freed once finished (at once when it already is). A held sound that
    // should stop must be set to kStop first.
    void ReleasePlayback(SoundPlayback* playback);
    // Shutdown: stops every voice and hands its source back to its device.
    void Release();

    int32_t GetVoiceCount() const { return static_cast<int32_t>(voices.size()); }
    int32_t GetVoicesInUse() const;
    int32_t GetPlaybackCount() const { return static_cast<int32_t>(playbacks.size()); }
    const SoundVoice& GetVoice(int32_t index) const { return *voices[static_cast<size_t>(index)]; }

private:
    void FreeVoice(SoundVoice* voice);
    void PurgeFinished();

    std::vector<std::unique_ptr<SoundVoice>> voices; // pool order
    std::vector<SoundPlayback*> playbacks;           // started and not yet freed, in start order
    SoundEffectHost* host = nullptr;
};
