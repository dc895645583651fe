// The SDL output stream and device list under the mixer. Main thread; Callback runs on SDL's audio thread.
#include "kos_sdl_audio_device.h"

#include "kos_error_system.h"

#include <SDL.h>

#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>

namespace {
constexpr const char* kDefaultDescription = "Default audio output";

// ALSA's own error reporter writes a line to stderr whenever a PCM cannot be opened, so a machine without a sound
// card would repeat "Unknown PCM default" at every device retry (once a second). This reporter prints each
// distinct message once and drops its repeats; new messages still show.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* fmt, ...);
using AlsaSetErrorHandler = int (*)(AlsaErrorHandler handler);

void ReportAlsaErrorOnce(const char* file, int line, const char* function, int err, const char* fmt, ...) {
    static std::mutex lock; // ALSA may report from SDL's audio thread too
    static std::set<std::string> reported;
    char message[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(message, sizeof message, fmt, args);
    va_end(args);
    char text[640];
    const int length = std::snprintf(text, sizeof text, "ALSA lib %s:%d:(%s) %s", file != nullptr ? file : "?", line,
                                     function != nullptr ? function : "?", message);
    if (err != 0 && length > 0 && static_cast<size_t>(length) < sizeof text) {
        std::snprintf(text + length, sizeof text - length, " (code %d)", err);
    }
    const std::lock_guard<std::mutex> guard(lock);
    if (reported.insert(text).second) {
        std::fprintf(stderr, "%s; repeats are not shown\n", text);
    }
}

// Installs the reporter in the ALSA library SDL loaded, if it loaded one; other audio back ends are left alone.
void QuietenRepeatedAlsaErrors() {
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD);
    if (alsa == nullptr) {
        return;
    }
    if (auto set = reinterpret_cast<AlsaSetErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) {
        set(ReportAlsaErrorOnce);
    }
    dlclose(alsa); // SDL keeps its own reference, so the library stays loaded
}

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
        SDL_CloseAudioDevice(streamId); // returns once the callback has finished
        streamId = 0;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// System

koSdlAudioSystem::koSdlAudioSystem() : koAudioSystem(kAudioApiSdl) {
    audioStarted = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (audioStarted) {
        QuietenRepeatedAlsaErrors();
    }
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
int koSdlAudioSystem::OpenDevice(koAudioDevice* device, koWindow*) {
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
