// The audio system's bookkeeping: devices, the primary device, connections, buffers and the factory. Main thread.
#include "kos_audio_system.h"

#include "kos_audio_result.h"
#ifdef _WIN32
#include "kos_ds8_audio_device.h"
#else
#include "kos_sdl_audio_device.h"
#endif

#include <new>

namespace {
// Keeps the devices and buffers of one audio system and decides which device is the primary one.
// EnumerateDevices marks every device unavailable, forgets the primary one and runs ListDevices;
// ReportDevice makes an entry available again or adds it, and a primary entry sets the pointer
// that ConnectDefaultDevice depends on. The default device can therefore be connected only after
// it has been reported. Both connect calls share Connect, which refuses devices of another system
// and opens an output only if it is not yet connected.
constexpr const char* kAudioSystemSourceFile = "kos_audio_system";
} // namespace

koAudioSystem::koAudioSystem(int32_t api) : koAudioSystemObject("AUDIO_SYSTEM", api) {}

koAudioSystem::~koAudioSystem() {
    // Devices hold sources and a source keeps its data buffer, so the devices are cleared while
    // the buffers still exist.
    devices.Clear();
    buffers.Clear();
}

int koAudioSystem::CreateAudioSystem(koAudioSystem** system, int32_t api) {
    if (system != nullptr) {
        *system = nullptr; // a refused API hands back no stale pointer
    }
    // One api value passes on every platform; the build, not the argument, picks the class created
    // below.
    if (system == nullptr || api != kAudioApiSdl) {
        return koRaiseAudio(koResult::kInvalidArgument, nullptr, kAudioSystemSourceFile);
    }
#ifdef _WIN32
    *system = new (std::nothrow) koDS8System();
#else
    *system = new (std::nothrow) koSdlAudioSystem();
#endif
    // A failed allocation gives null rather than an exception, so it arrives here as kOutOfMemory
    // with a null object.
    return koRaiseAudio(*system == nullptr ? koResult::kOutOfMemory : koResult::kSuccess, *system,
                        kAudioSystemSourceFile);
}

int koAudioSystem::DestroyAudioSystem(koAudioSystem** system) {
    if (system == nullptr) {
        return koRaiseAudio(koResult::kInvalidArgument, nullptr, kAudioSystemSourceFile);
    }
    // Deleting null does nothing, so a second call with the same cleared pointer succeeds too.
    delete *system;
    *system = nullptr;
    return koResult::kSuccess;
}

koAudioDevice* koAudioSystem::GetAudioDevice(int32_t index) const {
    return (index >= 0 && index < devices.GetCount()) ? devices.Get(index) : nullptr;
}

bool koAudioSystem::Owns(const koAudioDevice* device) const {
    // Looks up the device's own index and compares pointers, so no search is needed and a device
    // of another system with the same index is refused. The device must not be null; callers test
    // that first.
    return device->index >= 0 && device->index < devices.GetCount() && devices.Get(device->index) == device;
}

koAudioDevice* koAudioSystem::FindDevice(const char* identity) const {
    for (int32_t i = 0; i < devices.GetCount(); ++i) {
        if (devices.Get(i)->identity == identity) {
            return devices.Get(i);
        }
    }
    return nullptr;
}

int koAudioSystem::EnumerateDevices() {
    // Devices are marked, not removed, so indices and pointers to them survive an enumeration even
    // when the hardware is gone.
    for (int32_t i = 0; i < devices.GetCount(); ++i) {
        devices.Get(i)->available = 0;
    }
    // Cleared so that ReportDevice does not match names against the previous run's primary device.
    // If no primary entry follows, ConnectDefaultDevice answers kNoAudioDevice.
    primaryDevice = nullptr;
    return koRaiseAudio(ListDevices(), this, kAudioSystemSourceFile);
}

// One entry of the platform's list. The primary entry (the default output, whatever its name) and an entry
// naming the default device both map to the primary device, so the default never appears twice.
void koAudioSystem::ReportDevice(const char* identity, const char* description, bool primaryEntry) {
    koAudioDevice* device = nullptr;
    // Either order gives one device. If the named entry comes first it is stored under its name
    // and the primary entry finds it through FindDevice; if the primary entry comes first, the
    // named one matches defaultIdentity.
    if (primaryEntry || (primaryDevice != nullptr && defaultIdentity == identity)) {
        device = (primaryDevice != nullptr) ? primaryDevice : FindDevice(defaultIdentity.c_str());
        identity = defaultIdentity.c_str();
    } else {
        device = FindDevice(identity);
    }
    if (device == nullptr) {
        device = NewDevice();
        // An entry for which no device can be made is left out without an error.
        if (device == nullptr) {
            return;
        }
    }
    // A known device only gets its name, description and availability renewed; connected and
    // window stay, so an open connection outlasts the enumeration.
    device->identity = identity;
    if (primaryEntry) {
        primaryDevice = device;
    }
    device->description = (description != nullptr) ? description : "";
    device->available = 1;
}

int koAudioSystem::ConnectDefaultDevice(koWindow* window, koAudioDevice** device) {
    if (device != nullptr) {
        *device = nullptr;
    }
    // Every failure is reported as kNoAudioDevice, though ConnectDevice has by then raised its own
    // code. The caller's pointer stays null.
    if (primaryDevice == nullptr || ConnectDevice(primaryDevice, window) != koResult::kSuccess) {
        return koRaiseAudio(koResult::kNoAudioDevice, this, kAudioSystemSourceFile);
    }
    if (device != nullptr) {
        *device = primaryDevice;
    }
    return koResult::kSuccess;
}

// Opens the output first and records the connection only once it stands, so a failure leaves nothing behind.
int koAudioSystem::Connect(koAudioDevice* device, koWindow* window, int failureCode) {
    if (device == nullptr) {
        return koResult::kInvalidArgument;
    }
    if (!Owns(device)) {
        return koResult::kIncompatibleObject;
    }
    // A connected device is not opened again, but its window is still replaced below.
    if (device->connected == 0) {
        const int code = OpenDevice(device, window);
        if (code != koResult::kSuccess) {
            // A failureCode of kSuccess means that OpenDevice's own code is passed on; the console
            // variant puts its code in place of it. The argument and ownership codes above are not
            // replaced.
            return failureCode != koResult::kSuccess ? failureCode : code;
        }
    }
    device->connected = 1;
    device->window = window;
    return koResult::kSuccess;
}

int koAudioSystem::ConnectDevice(koAudioDevice* device, koWindow* window) {
    return koRaiseAudio(Connect(device, window, koResult::kSuccess), this, kAudioSystemSourceFile);
}

int koAudioSystem::ConnectDeviceConsole(koAudioDevice* device) {
    return koRaiseAudio(Connect(device, nullptr, koResult::kConsoleAudioConnectionFailed), this,
                        kAudioSystemSourceFile);
}

int koAudioSystem::DisconnectDevice(koAudioDevice* device) {
    if (device == nullptr) {
        return koRaiseAudio(koResult::kInvalidArgument, this, kAudioSystemSourceFile);
    }
    if (!Owns(device)) {
        return koRaiseAudio(koResult::kIncompatibleObject, this, kAudioSystemSourceFile);
    }
    // Disconnecting a device that is not connected skips the close and still succeeds.
    if (device->connected != 0) {
        CloseDevice(device);
    }
    device->connected = 0;
    device->window = nullptr;
    return koResult::kSuccess;
}

int koAudioSystem::CreateAudioBuffer(const koAudioParameters& parameters, int32_t sampleCount, koAudioBuffer** buffer) {
    if (buffer == nullptr) {
        return koRaiseAudio(koResult::kInvalidArgument, this, kAudioSystemSourceFile);
    }
    *buffer = buffers.New(api);
    if (*buffer == nullptr) {
        return koRaiseAudio(koResult::kOutOfMemory, this, kAudioSystemSourceFile);
    }
    const int code = (*buffer)->Initialize(sampleCount, parameters);
    if (code != koResult::kSuccess) {
        // The index is read through the caller's pointer, so the removal has to come before the
        // pointer is cleared.
        buffers.Remove((*buffer)->index, true);
        *buffer = nullptr;
    }
    return code;
}

int koAudioSystem::DestroyAudioBuffer(koAudioBuffer* buffer) {
    if (buffer == nullptr) {
        return koRaiseAudio(koResult::kInvalidArgument, this, kAudioSystemSourceFile);
    }
    // Only a request: nothing is taken out of the buffer list here, and the caller's pointer is
    // not cleared.
    buffer->RequestDeletion();
    return koResult::kSuccess;
}

// Released sources are reaped even when enumeration fails, so a lost device does not hoard them.
int koAudioSystem::Update() {
    const int code = EnumerateDevices();
    for (int32_t i = 0; i < devices.GetCount(); ++i) {
        // Unavailable devices are still in the list, so their sources are reaped as well.
        devices.Get(i)->DeleteReleasedSources();
    }
    return code;
}
