// The input system: the device registry, the aggregated keyboard and mouse, and the virtual keyboard and mouse
// fed the way the window's key and mouse messages feed them. Main thread only (inside the message pump).
#pragma once

#include "kos_dynamic_array.h"
#include "kos_input_device.h"
#include "kos_keyboard.h"
#include "kos_mouse.h"

#include <cstdint>
#include <string>

class koWindowSystem;

class koInputSystem : public koWindowSystemObject {
public:
    // Creates the input system of the build's native platform (0 Windows, or 1 the SDL desktop). A null output,
    // or any other platform, is code 1 (the output then holds null).
    static int CreateInputSystem(koInputSystem** out, int platform);
    static int DestroyInputSystem(koInputSystem** system); // deletes, sets null; 0

    explicit koInputSystem(int32_t platform);
    ~koInputSystem() override; // deletes every device; unlinks the window system

    virtual int CheckDeviceStatus(koInputDevice* device); // null: 1; otherwise 0
    virtual int CheckAllDevices();                        // CheckDeviceStatus on every device, last first
    virtual int RegisterDevices() = 0;
    // A new raw-device record named after its type and number ("KEYBOARD000"); a negative index takes the lowest
    // free number among the connected devices of that type. Null only when memory runs out.
    virtual koInputDevice* CreateDevice(int type, int index);
    virtual koInputDevice* CreateVirtualDevice(int type); // "VIRTUAL_KEYBOARD", connected, index -1
    // Keeps a device with users as disconnected; removes and destroys any other (and takes its keyboard or
    // mouse out of the aggregators).
    virtual void DisconnectDevice(koInputDevice* device);

    // 6 when the window system belongs to another platform; null unlinks. Called by the window system.
    int AssignWindowSystem(koWindowSystem* system);
    // 45 without a window system; otherwise registers devices and creates the virtual keyboard and mouse.
    int Initialize();

    // Window-message entry points feeding the virtual keyboard and mouse. virtualKey is a Windows
    // virtual-key number; a repeat keeps the key's current state. x and y are client px (y down).
    void OnKeyMessage(int virtualKey, bool down, bool repeat);
    void OnMouseMove(int x, int y, int screenX, int screenY);
    void OnMouseButton(int button, bool down); // 0 left, 1 right, 2 middle
    void OnMouseWheel(int amount);             // 120 per notch, positive away from the user

    koKeyboard* GetVirtualKeyboard() const; // null before Initialize
    koMouse* GetVirtualMouse() const;
    koInputDevice* GetVirtualKeyboardDevice() const { return virtualKeyboardDevice; }
    koInputDevice* GetVirtualMouseDevice() const { return virtualMouseDevice; }
    koKeyboardAggregator& GetKeyboardAggregator() { return keyboardAggregator; }
    koMouseAggregator& GetMouseAggregator() { return mouseAggregator; }
    int GetDeviceCount() const { return devices.GetCount(); }
    koInputDevice* GetDevice(int index) const; // null outside 0..count-1
    koWindowSystem* GetWindowSystem() const { return windowSystem; }

    bool backgroundInput = false; // process device input while the window is inactive

protected:
    friend class koWindowSystem; // clears windowSystem when it is destroyed first

    // Lowest number not used by a connected device of the type; only numbers 0..count-1 are ever marked.
    int NextFreeDeviceIndex(int type) const;
    koInputDevice* AddDevice(int type, int index, std::string name);

    koKeyboardAggregator keyboardAggregator;
    koMouseAggregator mouseAggregator;
    koDynamicArray<koInputDevice> devices;
    koInputDevice* virtualKeyboardDevice = nullptr;
    koInputDevice* virtualMouseDevice = nullptr;
    koWindowSystem* windowSystem = nullptr; // not owned
};
