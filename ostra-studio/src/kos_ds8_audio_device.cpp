// The audio system and devices on DirectSound 8: enumeration, connection with the cooperative level and the
// warm-up, and source creation. Main thread.
#include "kos_ds8_audio_device.h"

#include "kos_audio_result.h"
#include "kos_ds8_audio_source.h"
#include "kos_text_encoding.h"
#include "kos_win32_window.h"

#include <windows.h>

#include <mmsystem.h>

#include <dsound.h>

#include <cstdio>
#include <string>

namespace {

constexpr const char* kDs8AudioDeviceSourceFile = "kos_ds8_system";
constexpr int32_t kWarmUpFrames = 128;

std::string GuidText(const GUID& guid) {
    // The text takes 36 characters, 8+4+4+4+12 digits and four hyphens, and 37 bytes with its
    // terminator. It has no braces, which is the form ParseGuid expects.
    char text[40];
    std::snprintf(text, sizeof text, "%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                  static_cast<unsigned long>(guid.Data1), guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1],
                  guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
    return text;
}

// Reads the text GuidText writes. The GUID is filled only after every field has been read, so a
// failure leaves it as it was.
bool ParseGuid(const std::string& text, GUID* guid) {
    unsigned long data1 = 0;
    // The %X conversions write a full unsigned int, so the fields are read into these and narrowed
    // afterwards; the widths in the format keep each value within its field.
    unsigned int parts[10] = {};
    const int read =
        std::sscanf(text.c_str(), "%8lX-%4X-%4X-%2X%2X-%2X%2X%2X%2X%2X%2X", &data1, &parts[0], &parts[1], &parts[2],
                    &parts[3], &parts[4], &parts[5], &parts[6], &parts[7], &parts[8], &parts[9]);
    // Eleven is Data1 plus the ten parts. An empty text makes sscanf return EOF, which fails this
    // test as well.
    if (read != 11) {
        return false;
    }
    guid->Data1 = static_cast<DWORD>(data1);
    guid->Data2 = static_cast<WORD>(parts[0]);
    guid->Data3 = static_cast<WORD>(parts[1]);
    for (int i = 0; i < 8; ++i) {
        // Parts 0 and 1 went to Data2 and Data3, so the eight bytes of Data4 start at part 2 and
        // end at part 9.
        guid->Data4[i] = static_cast<BYTE>(parts[2 + i]);
    }
    return true;
}

BOOL CALLBACK ListDevice(LPGUID guid, LPCWSTR description, LPCWSTR, LPVOID system) {
    // DirectSound lists the primary driver with a null GUID; it becomes an empty identity, by
    // which OnDeviceListed recognises the default device.
    const std::string identity = (guid != nullptr) ? GuidText(*guid) : std::string();
    // The pointer is the one ListDevices handed over as its context. Both strings passed on are
    // temporaries that die when the call returns, so a receiver that needs them later has to copy
    // them.
    static_cast<koDS8System*>(system)->OnDeviceListed(identity.c_str(),
                                                      koWideToUtf8(description != nullptr ? description : L"").c_str());
    return TRUE; // the enumeration always goes on
}

int CreationFailureCode(HRESULT result) {
    switch (result) {
    case DSERR_INVALIDPARAM:
        return koResult::kAudioInvalidParameter;
    case DSERR_NODRIVER:
        return koResult::kAudioNoDriver;
    case DSERR_ALLOCATED:
        return koResult::kAudioDeviceAllocated;
    case DSERR_NOAGGREGATION:
        return koResult::kAudioNoAggregation;
    case DSERR_OUTOFMEMORY:
        return koResult::kAudioOutOfMemory;
    // Also takes the plain E_FAIL that OpenDevice uses for an identity it cannot parse.
    default:
        return koResult::kAudioCreationFailed;
    }
}

// Plays a short silent buffer once, so the first real sound does not pay the output's start-up; failures are
// of no consequence.
void WarmUp(IDirectSound8* directSound) {
    // A local object outside the device's source list, so it is destroyed when this function
    // returns.
    koDS8AudioSource warmUp(kAudioApiDirectSound8, koAudioParameters{1, 16, 44100}, kWarmUpFrames);
    if (warmUp.CreatePlatformBuffer(directSound) != koResult::kSuccess) {
        return;
    }
    // The volume goes to zero before playback starts, so nothing can be heard.
    warmUp.SetVolume(0.0f);
    warmUp.SetMode(koAudioSource::kModeOnce);
    warmUp.SetMode(koAudioSource::kModeStopped);
}

} // namespace

koDS8Device::~koDS8Device() {
    // The sources go first because their buffers belong to the DirectSound object released next.
    sources.Clear();
    if (directSound != nullptr) {
        directSound->Release();
        directSound = nullptr;
    }
}

int koDS8Device::NewSource(const koAudioParameters& parameters, int32_t sampleCount, bool, koAudioSource** source) {
    if (source == nullptr) {
        return koResult::kInvalidArgument;
    }
    *source = nullptr;
    // The pointer is null before a successful OpenDevice and after CloseDevice; no source can be
    // made then.
    if (directSound == nullptr) {
        return koResult::kSourceBufferCreationFailed;
    }
    koDS8AudioSource* created = sources.New<koDS8AudioSource>(api, parameters, sampleCount);
    if (created == nullptr) {
        return koResult::kSourceBufferCreationFailed;
    }
    const int code = created->CreatePlatformBuffer(directSound);
    if (code != koResult::kSuccess) {
        // The source is already in the list when its buffer fails, so it has to be taken out and
        // deleted again; the caller's pointer is still null.
        sources.Remove(created->index, true);
        return code;
    }
    *source = created;
    return koResult::kSuccess;
}

koDS8System::~koDS8System() {
    devices.Clear();
}

int koDS8System::ListDevices() {
    GUID defaultGuid = {};
    // Turns the default playback alias into the GUID of the actual device, stored as text before
    // the enumeration starts. Failure is treated as having no audio device.
    if (FAILED(GetDeviceID(&DSDEVID_DefaultPlayback, &defaultGuid))) {
        return koResult::kNoAudioDevice;
    }
    defaultIdentity = GuidText(defaultGuid);
    // The callbacks run inside this call, so passing this object as the context is enough and
    // nothing has to outlive it.
    if (FAILED(DirectSoundEnumerateW(ListDevice, this))) {
        return koResult::kAudioDeviceEnumerationFailed;
    }
    return koResult::kSuccess;
}

void koDS8System::OnDeviceListed(const char* identity, const char* description) {
    // The entry without a GUID is the primary sound driver: the default playback device.
    ReportDevice(identity, description, identity[0] == '\0');
}

koAudioDevice* koDS8System::NewDevice() {
    // The device is listed but not yet connected; OpenDevice has to succeed before NewSource can.
    return devices.New<koDS8Device>(api);
}

// Connects in a fixed order: create the object, set the cooperative level, warm up. A failure
// along the way leaves the DirectSound pointer null, which the other methods read as not
// connected.
int koDS8System::OpenDevice(koAudioDevice* device, koWindow* window) {
    auto* ds8 = static_cast<koDS8Device*>(device);
    GUID guid = {};
    const bool known = ParseGuid(ds8->GetIdentity(), &guid);
    HRESULT result = known ? DirectSoundCreate8(&guid, &ds8->directSound, nullptr) : E_FAIL;
    // Only the primary device may fall back to the system default, which the null GUID selects.
    // Another device that is gone reports its failure and is not silently replaced.
    if (FAILED(result) && device == primaryDevice) {
        result = DirectSoundCreate8(nullptr, &ds8->directSound, nullptr);
    }
    if (FAILED(result)) {
        ds8->directSound = nullptr;
        return CreationFailureCode(result);
    }
    HWND owner = nullptr;
    // The cast is valid only for a window of the Windows platform, so that is tested first.
    if (window != nullptr && window->GetPlatform() == kPlatformWindows) {
        owner = static_cast<HWND>(static_cast<koWindowsWindow*>(window)->GetHandle());
    }
    // SetCooperativeLevel needs a window handle. The foreground window stands in for a missing
    // one, but it can be null itself, for instance while activation is changing, and then the
    // desktop window is used.
    if (owner == nullptr) {
        owner = GetForegroundWindow();
    }
    if (owner == nullptr) {
        owner = GetDesktopWindow();
    }
    if (FAILED(ds8->directSound->SetCooperativeLevel(owner, DSSCL_PRIORITY))) {
        // The object exists but cannot be used without its cooperative level, so it is released
        // and the device counts as unconnected again.
        ds8->directSound->Release();
        ds8->directSound = nullptr;
        return koResult::kCooperativeLevelFailed;
    }
    // Comes last because DirectSound requires the cooperative level to be set before buffers are
    // played.
    WarmUp(ds8->directSound);
    return koResult::kSuccess;
}

// Sound buffers die with their DirectSound object: the sources' buffers are released first and the sources
// stay, standing still (their operations then report failure).
void koDS8System::CloseDevice(koAudioDevice* device) {
    auto* ds8 = static_cast<koDS8Device*>(device);
    // This loop has to finish before the Release below, while the buffers are still valid.
    for (int32_t i = 0; i < ds8->GetSourceCount(); ++i) {
        ds8->GetSource(i)->Destroy();
    }
    // Nulling the pointer keeps a second close, or the device's destructor, from releasing the
    // object twice, and makes NewSource refuse until the device is opened again.
    if (ds8->directSound != nullptr) {
        ds8->directSound->Release();
        ds8->directSound = nullptr;
    }
}
