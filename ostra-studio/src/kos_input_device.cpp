// Input device records. Main thread only.
#include "kos_input_device.h"

#include "kos_keyboard.h"
#include "kos_mouse.h"

#include <cstring>

// Keeps a device's name and type and owns the keyboard or mouse state that goes with the type.
// Changing the type deletes the old state and creates a fresh one, so pointers from the getters
// don't survive it, while setting the same type again keeps them.
koInputDevice::koInputDevice(int32_t platform) : koWindowSystemObject("INPUT DEVICE", platform) {}

koInputDevice::~koInputDevice() {
    delete keyboard;
    delete mouse;
}

void koInputDevice::SetName(const char* newName) {
    std::strncpy(name, (newName != nullptr) ? newName : "", kNameCapacity - 1);
    // strncpy adds no terminator when the name fills the space.
    name[kNameCapacity - 1] = '\0';
}

void koInputDevice::SetType(int newType) {
    if (newType == deviceType) {
        return;
    }
    delete keyboard;
    delete mouse;
    keyboard = nullptr;
    mouse = nullptr;
    unbound = false;
    deviceType = newType;
    if (newType == koInputDeviceType::Keyboard) {
        keyboard = new koKeyboard();
    } else if (newType == koInputDeviceType::Mouse) {
        mouse = new koMouse();
    }
}

koKeyboard* koInputDevice::GetAsKeyboard() const {
    return (deviceType == koInputDeviceType::Keyboard) ? keyboard : nullptr;
}

koMouse* koInputDevice::GetAsMouse() const {
    return (deviceType == koInputDeviceType::Mouse) ? mouse : nullptr;
}
