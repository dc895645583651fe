// The sound-effect voice pool (main thread).
#include "app/sound_effect_player.h"

#include <algorithm>

#include "audio_asset.h"
#include "kos_audio_device.h"
#include "kos_audio_source.h"

namespace {
// Plays sound effects through a fixed set of voices, each tying one device source to one playback
// record. Play claims a free voice, Update moves its gain and volume every frame and frees it once
// its source has stopped, and PurgeFinished then deletes the records nobody holds. Pausing fades
// simulation sounds to silence and stops their sources while the voices stay claimed, so they can
// start again afterwards.
constexpr float kSilentGain = 0.001f; // below this a fading voice's source is stopped
constexpr float kMaxBacklog = 60.0f;  // s a gain catches up by at most

// Sources play at most at full level; louder table volumes (2, 3) are held there rather than refused.
void SetSourceVolume(koAudioSource* source, float volume) {
    // The cap comes after all factors are multiplied: table volume 3 at simulation volume 0.25
    // plays at 0.75, at 0.5 it is held at 1.
    source->SetVolume(std::min(volume, 1.0f));
}
} // namespace

// Low-pass filter run in fixed steps of kStep, so the fade does not depend on the frame rate; time
// short of a full step waits for the next call.
void VoiceGain::Update(float dt, float newTarget) {
    const float t = std::clamp(newTarget, 0.0f, 1.0f);
    const float alpha = kStep / (kStep + kTimeConstant);
    // After a 90 s stall only 60 s are stepped through, which bounds the loop below.
    const float total = std::clamp(accumulator + dt, 0.0f, kMaxBacklog);
    const float start = previousAccumulator;
    float a = total;
    while (a >= kStep) {
        // Each call leaves less than one step behind, so on the next one a full step implies total
        // > start and the division is not by zero.
        const float u = (a - start) / (total - start);
        a -= kStep;
        const float stepTarget = (1.0f - u) * target + u * t;
        value = alpha * stepTarget + (1.0f - alpha) * value;
    }
    accumulator = previousAccumulator = a;
    target = t;
}

// Deletes held records too, so pointers handed out by Play end here. Sources are not given back
// here; Release does that.
SoundEffectPlayer::~SoundEffectPlayer() {
    for (SoundPlayback* playback : playbacks) {
        delete playback;
    }
}

// Expects no sound to be playing: clearing the voices drops their sources without destroying them.
void SoundEffectPlayer::Initialize(int32_t voiceCount, SoundEffectHost* newHost) {
    host = newHost;
    voices.clear();
    for (int32_t i = 0; i < voiceCount; ++i) {
        voices.push_back(std::make_unique<SoundVoice>());
    }
}

int32_t SoundEffectPlayer::GetVoicesInUse() const {
    return static_cast<int32_t>(std::count_if(voices.begin(), voices.end(), [](const auto& v) { return v->inUse; }));
}

// No playing sound is cut off for a new one: with all voices in use the call returns false. On
// failure `out` is not written.
bool SoundEffectPlayer::Play(obasic::AudioAsset* asset, float volume, bool usesSimulationVolume, SoundPlayback** out,
                             bool loop) {
    if (asset == nullptr || asset->buffer == nullptr || host == nullptr) {
        return false; // a sound whose file is missing stays silent
    }
    const auto free = std::find_if(voices.begin(), voices.end(), [](const auto& v) { return !v->inUse; });
    koAudioDevice* device = host->GetCurrentAudioDevice();
    if (free == voices.end() || device == nullptr) {
        return false;
    }
    SoundVoice* voice = free->get();
    const bool paused = host->IsPaused();
    // The gain is the pause envelope alone; the simulation volume is applied beside it, once.
    const float gain = usesSimulationVolume && paused ? 0.0f : 1.0f;
    voice->gain.Reset(gain);
    koAudioSource* source = nullptr;
    // The voice is not marked in use yet, so a failure here leaves it free.
    if (device->CreateSourceFromBuffer(asset->buffer, &source) != 0) {
        return false;
    }
    auto* playback = new SoundPlayback;
    playback->mode = loop ? SoundPlayback::kLoop : SoundPlayback::kOnce;
    playback->volume = volume * asset->volume;
    playback->asset = asset;
    playback->usesSimulationVolume = usesSimulationVolume;
    playback->voice = voice;
    playbacks.push_back(playback);

    const float level = usesSimulationVolume ? host->GetSimulationVolume() : 1.0f;
    SetSourceVolume(source, level * gain * playback->volume);
    // A simulation sound started during a pause claims its voice but stays stopped; pausedStop
    // keeps Update from taking it for finished.
    if (usesSimulationVolume && paused) {
        source->SetMode(koAudioSource::kModeStopped);
        voice->pausedStop = true;
    } else {
        source->SetMode(playback->mode);
        voice->pausedStop = false;
    }
    // The device may free the source as soon as the voice destroys it.
    source->SetReleaseAcknowledged();
    voice->source = source;
    voice->device = device;
    voice->playback = playback;
    voice->inUse = true;
    if (out != nullptr) {
        *out = playback;
        // Keeps the record alive after the sound ends, until the caller passes it to
        // ReleasePlayback.
        playback->held = true;
    }
    return true;
}

void SoundEffectPlayer::Update(float dt) {
    const bool paused = host != nullptr && host->IsPaused();
    const float simulationVolume = host != nullptr ? host->GetSimulationVolume() : 1.0f;
    for (const auto& v : voices) {
        SoundVoice* voice = v.get();
        // Steps towards the target set by the previous update, so a change of pause starts to fade
        // one update later.
        voice->gain.Update(dt, voice->gain.target);
        if (voice->source == nullptr) {
            continue;
        }
        SoundPlayback* playback = voice->playback;
        const float level = playback->usesSimulationVolume ? simulationVolume : 1.0f;
        SetSourceVolume(voice->source, voice->gain.value * level * playback->volume);
        voice->gain.target = paused && playback->usesSimulationVolume ? 0.0f : 1.0f;
        if (voice->gain.value < kSilentGain) {
            voice->source->SetMode(koAudioSource::kModeStopped);
            voice->pausedStop = true;
        } else if (voice->pausedStop || playback->mode == SoundPlayback::kStop) {
            voice->source->SetMode(playback->mode);
            voice->pausedStop = false;
        }
        // With pausedStop clear, a stopped source means the sound ran out or was told to stop.
        if (!voice->pausedStop && voice->source->GetMode() == koAudioSource::kModeStopped) {
            FreeVoice(voice);
        }
    }
    PurgeFinished();
}

// The sound is over: its source goes back to the device it was made on, the record is finished, the voice free.
void SoundEffectPlayer::FreeVoice(SoundVoice* voice) {
    // Idle voices have neither source nor record, so Release can pass every voice here.
    if (voice->source != nullptr) {
        voice->source->SetMode(koAudioSource::kModeStopped);
        voice->device->DestroySource(voice->source);
    }
    if (voice->playback != nullptr) {
        voice->playback->finished = true;
        voice->playback->voice = nullptr;
    }
    voice->source = nullptr;
    voice->device = nullptr;
    voice->playback = nullptr;
    voice->pausedStop = false;
    voice->inUse = false;
}

void SoundEffectPlayer::PurgeFinished() {
    // A partition rather than std::remove_if, which would not preserve the pointers in the tail
    // that the loop below deletes.
    const auto gone = std::stable_partition(playbacks.begin(), playbacks.end(),
                                            [](const SoundPlayback* p) { return !p->finished || p->held; });
    for (auto it = gone; it != playbacks.end(); ++it) {
        delete *it;
    }
    playbacks.erase(gone, playbacks.end());
}

// Ends the sounds made on this device instead of moving them to another. Call it while the device
// still exists, because each source is destroyed through it.
void SoundEffectPlayer::ReleaseVoices(koAudioDevice* oldDevice) {
    if (oldDevice == nullptr) {
        return;
    }
    for (const auto& voice : voices) {
        if (voice->source != nullptr && voice->device == oldDevice) {
            FreeVoice(voice.get());
        }
    }
    PurgeFinished();
}

void SoundEffectPlayer::ReleasePlayback(SoundPlayback* playback) {
    // Looks the pointer up before touching it, so null or an already deleted record is ignored.
    const auto found = std::find(playbacks.begin(), playbacks.end(), playback);
    if (found == playbacks.end()) {
        return;
    }
    // A sound still playing goes on; its record is deleted once it finishes.
    playback->held = false;
    PurgeFinished();
}

void SoundEffectPlayer::Release() {
    for (const auto& voice : voices) {
        FreeVoice(voice.get());
    }
    // Held records survive this purge, marked finished and without a voice.
    PurgeFinished();
}
