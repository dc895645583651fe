// One input device record: a keyboard, mouse, HID or other device with its name, number and state record.
// Main thread only.
#pragma once

#include "kos_object.h"

#include <cstdint>

class koKeyboard;
class koMouse;

struct koInputDeviceType {
    enum : int32_t { Keyboard = 0, Mouse = 1, Hid = 2, Other = 3 };
};

class koInputDevice : public koWindowSystemObject {
public:
    static constexpr int kNameCapacity = 256; // characters including the terminator

    explicit koInputDevice(int32_t platform);
    ~koInputDevice() override; // deletes the owned keyboard or mouse

    void SetName(const char* newName); // copies up to 255 characters
    const char* GetName() const { return name; }
    // A changed type deletes the old keyboard or mouse, clears unbound and creates the new type's record.
    void SetType(int newType);
    int GetType() const { return deviceType; }
    koKeyboard* GetAsKeyboard() const; // null unless a keyboard device
    koMouse* GetAsMouse() const;       // null unless a mouse device

    int32_t deviceIndex = -1;    // number among devices of its type; -1 when virtual
    int32_t dependencyCount = 0; // users keeping the record through a disconnection
    bool connected = false;
    bool unbound = true;    // not bound to one physical device
    bool isVirtual = false; // fed from window events

private:
    int32_t deviceType = 3;
    char name[kNameCapacity] = {};
    koKeyboard* keyboard = nullptr; // owned, type 0 only
    koMouse* mouse = nullptr;       // owned, type 1 only
};
