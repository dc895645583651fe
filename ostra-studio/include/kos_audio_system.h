// The audio system: the list of output devices with the primary (default) one, connections, and the sample
// buffers. Main thread; sources themselves may be used from another thread (see koAudioSource).
#pragma once

#include "kos_audio_buffer.h"
#include "kos_audio_device.h"
#include "kos_audio_parameters.h"
#include "kos_audio_source.h"
#include "kos_dynamic_array.h"
#include "kos_object.h"

#include <cstdint>
#include <string>

class koWindow;

// Audio API identifiers. API 1 is the platform's sound output: DirectSound 8 in the Windows build, the SDL output
// under our mixer on Linux.
enum koAudioApi : int32_t {
    kAudioApiNone = 0,
    kAudioApiSdl = 1,
    kAudioApiDirectSound8 = 1,
};

class koAudioSystem : public koAudioSystemObject {
public:
    // Creates the system for api into *system. 1 for a null output, API 0 or an unknown API (the output stays
    // null). A machine without sound still gets a system, with no devices.
    static int CreateAudioSystem(koAudioSystem** system, int32_t api);
    // Deletes the system with its devices, sources and buffers and nulls the pointer. 1 for null.
    static int DestroyAudioSystem(koAudioSystem** system);

    ~koAudioSystem() override;

    // Marks every device unavailable, then lists the platform's devices: the default output becomes the primary
    // device; known devices are found again by identity, new ones appended; vanished ones stay, unavailable.
    // 64 when the platform has no audio output, 60 when listing fails.
    virtual int EnumerateDevices();
    // Connects the primary device. *device is null unless it succeeds; 64 without a primary device or when the
    // connection fails.
    virtual int ConnectDefaultDevice(koWindow* window, koAudioDevice** device);
    // Opens the device's output. 1 for null, 6 for a device of another system; a failed opening leaves the
    // device disconnected and answers 65 to 71.
    virtual int ConnectDevice(koAudioDevice* device, koWindow* window);
    // As ConnectDevice with no window; a failed opening answers 61.
    virtual int ConnectDeviceConsole(koAudioDevice* device);
    // Closes the output; the device's sources stay (and stand still). 1 for null, 6 for a foreign device.
    virtual int DisconnectDevice(koAudioDevice* device);
    // A buffer in the system's list, initialised (its failure is returned; the output is null then).
    virtual int CreateAudioBuffer(const koAudioParameters& parameters, int32_t sampleCount, koAudioBuffer** buffer);
    // Marks the buffer for deletion; buffers are deleted with the system. 1 for null.
    virtual int DestroyAudioBuffer(koAudioBuffer* buffer);

    // Once a frame or so: enumeration, then every device deletes its released sources; enumeration's code.
    int Update();

    koAudioDevice* GetAudioDevice(int32_t index) const;   // null when index is out of range
    int32_t GetDeviceCount() const { return devices.GetCount(); }
    koAudioDevice* GetPrimaryDevice() const { return primaryDevice; }
    int32_t GetBufferCount() const { return buffers.GetCount(); }

protected:
    explicit koAudioSystem(int32_t api);

    // Platform work. ListDevices sets defaultIdentity and calls ReportDevice for the default output (primary
    // entry) and for each device it finds; it answers 0, 60 or 64.
    virtual int ListDevices() = 0;
    virtual koAudioDevice* NewDevice() = 0;              // appends a device of the platform's kind to devices
    // 0, or 61 to 71; the device is one of ours; window (may be null) is the one it is being connected to.
    virtual int OpenDevice(koAudioDevice* device, koWindow* window) = 0;
    virtual void CloseDevice(koAudioDevice* device) = 0;

    void ReportDevice(const char* identity, const char* description, bool primaryEntry);
    bool Owns(const koAudioDevice* device) const;

    std::string defaultIdentity;
    koDynamicArray<koAudioBuffer> buffers;
    koDynamicArray<koAudioDevice> devices;               // after buffers: sources sharing blocks go first
    koAudioDevice* primaryDevice = nullptr;

private:
    int Connect(koAudioDevice* device, koWindow* window, int failureCode);
    koAudioDevice* FindDevice(const char* identity) const;
};
