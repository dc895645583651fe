// The SDL output stream and device list under the mixer. Main thread; Callback runs on SDL's audio thread.
#include "kos_sdl_audio_device.h"

#include "kos_error_system.h"

#include <SDL.h>

namespace {
constexpr const char* kDefaultDescription = "Default audio output";

void Callback(void* userdata, Uint8* stream, int bytes) {
    static_cast<koAudioMixer*>(userdata)->Mix(reinterpret_cast<int16_t*>(stream),
                                              bytes / static_cast<int>(sizeof(int16_t)));
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Device

koSdlAudioDevice::~koSdlAudioDevice() {
    Close();
    sources.Clear();
}

bool koSdlAudioDevice::Open(const char* name) {
    SDL_AudioSpec wanted{};
    wanted.freq = koAudioMixer::kSampleRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = koSdlAudioSystem::kPeriodFrames;
    wanted.callback = Callback;
    wanted.userdata = &mixer;
    SDL_AudioSpec obtained{};
    // No format changes allowed: SDL converts to whatever the hardware wants, the mixer always sees this format.
    streamId = SDL_OpenAudioDevice(name, 0, &wanted, &obtained, 0);
    if (streamId == 0) {
        return false;
    }
    mixer.SetPeriod(obtained.samples);
    SDL_PauseAudioDevice(streamId, 0);
    return true;
}

void koSdlAudioDevice::Close() {
    if (streamId != 0) {
        SDL_CloseAudioDevice(streamId);      // returns once the callback has finished
        streamId = 0;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// System

koSdlAudioSystem::koSdlAudioSystem() : koAudioSystem(kAudioApiSdl) {
    audioStarted = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

koSdlAudioSystem::~koSdlAudioSystem() {
    devices.Clear();
    if (audioStarted) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

int koSdlAudioSystem::ListDevices() {
    if (!audioStarted) {
        return koResult::kNoAudioDevice;
    }
    defaultIdentity.clear();
    char* defaultName = nullptr;
    SDL_AudioSpec defaultSpec{};
    if (SDL_GetDefaultAudioInfo(&defaultName, &defaultSpec, 0) == 0 && defaultName != nullptr) {
        defaultIdentity = defaultName;
    }
    SDL_free(defaultName);
    ReportDevice(defaultIdentity.c_str(), defaultIdentity.empty() ? kDefaultDescription : defaultIdentity.c_str(),
                 true);
    const int count = SDL_GetNumAudioDevices(0);
    if (count < 0) {
        return koResult::kAudioDeviceEnumerationFailed;
    }
    for (int i = 0; i < count; ++i) {
        const char* name = SDL_GetAudioDeviceName(i, 0);
        if (name != nullptr) {
            ReportDevice(name, name, false);
        }
    }
    return koResult::kSuccess;
}

koAudioDevice* koSdlAudioSystem::NewDevice() {
    return devices.New<koSdlAudioDevice>(api);
}

// The named device first; the primary device falls back once on SDL's default output.
int koSdlAudioSystem::OpenDevice(koAudioDevice* device) {
    auto* sdlDevice = static_cast<koSdlAudioDevice*>(device);
    const std::string& name = device->GetIdentity();
    if (sdlDevice->Open(name.empty() ? nullptr : name.c_str())) {
        return koResult::kSuccess;
    }
    if (device == primaryDevice && !name.empty() && sdlDevice->Open(nullptr)) {
        return koResult::kSuccess;
    }
    return koResult::kAudioCreationFailed;
}

void koSdlAudioSystem::CloseDevice(koAudioDevice* device) {
    static_cast<koSdlAudioDevice*>(device)->Close();
}
