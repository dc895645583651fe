// A sound effect the game looks up by name. Main thread; lives as long as the asset manager that holds it.
#pragma once

#include "kos_object.h"

#include <string>

class koAudioBuffer;

namespace obasic {

class AudioAsset : public koObject {
public:
    AudioAsset() : koObject("AudioAsset") {}
    virtual ~AudioAsset() = default;

    float volume = 1.0f;             // multiplied into every playback of the sound
    koAudioBuffer* buffer = nullptr; // owned by the audio system; null without one
    std::string name;
};

} // namespace obasic
