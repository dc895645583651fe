// The input system: factory, device registry and numbering, and the virtual devices fed by window events.
// Main thread only.
#include "kos_input_system.h"

#include "kos_error_system.h"
#include "kos_input_device_record.h"
#include "kos_key_codes.h"
#ifdef _WIN32
#include "kos_raw_input_system.h"
#else
#include "kos_sdl_input_system.h"
#endif
#include "kos_window_system.h"

#include <string>
#include <utility>
#include <vector>

namespace {

constexpr const char* kInputSystemSourceFile = "kos_input_system";

const char* DevicePrefix(int type) {
    switch (type) {
    case koInputDeviceType::Keyboard:
        return "KEYBOARD";
    case koInputDeviceType::Mouse:
        return "MOUSE";
    case koInputDeviceType::Hid:
        return "HID";
    default:
        // A device of another type is named by its number alone, such as 007.
        return "";
    }
}

} // namespace

// When out is given, *out is cleared before the platform is checked, so a refused platform leaves
// it null.
int koInputSystem::CreateInputSystem(koInputSystem** out, int platform) {
    koErrorSystem& errors = koErrorSystem::GetInstance();
    if (out == nullptr) {
        return errors.RaiseError(koResult::kInvalidArgument, __LINE__, nullptr, kInputSystemSourceFile);
    }
    *out = nullptr;
    if (platform != kPlatformNative) {
        return errors.RaiseError(koResult::kInvalidArgument, __LINE__, nullptr, kInputSystemSourceFile);
    }
#ifdef _WIN32
    *out = new koWindowsInputSystem();
#else
    *out = new koSdlInputSystem();
#endif
    return errors.RaiseError(koResult::kSuccess, __LINE__, *out, kInputSystemSourceFile);
}

// Accepts a null argument or a pointer to null, and clears the caller's pointer so that a second
// call does nothing.
int koInputSystem::DestroyInputSystem(koInputSystem** system) {
    if (system != nullptr) {
        delete *system;
        *system = nullptr;
    }
    return koResult::kSuccess;
}

koInputSystem::koInputSystem(int32_t platform) : koWindowSystemObject("INPUT_SYSTEM", platform) {}

koInputSystem::~koInputSystem() {
    // The window system may already point to a different input system, whose link must stay.
    if (windowSystem != nullptr && windowSystem->inputSystem == this) {
        windowSystem->inputSystem = nullptr;
    }
    devices.Clear();
}

int koInputSystem::CheckDeviceStatus(koInputDevice* device) {
    const int code = (device == nullptr) ? koResult::kInvalidArgument : koResult::kSuccess;
    return koErrorSystem::GetInstance().RaiseError(code, __LINE__, this, kInputSystemSourceFile);
}

int koInputSystem::CheckAllDevices() {
    // The second bound test keeps the subscript valid if the list shrinks while a device is being
    // checked.
    for (int i = devices.GetCount() - 1; i >= 0; --i) {
        if (i < devices.GetCount()) {
            CheckDeviceStatus(devices[i]);
        }
    }
    return koErrorSystem::GetInstance().RaiseError(koResult::kSuccess, __LINE__, this, kInputSystemSourceFile);
}

// A negative index asks for the lowest free number of this type. Numbers are padded to three
// digits, so keyboard 7 becomes KEYBOARD007, while 1234 stays as it is.
koInputDevice* koInputSystem::CreateDevice(int type, int index) {
    if (index < 0) {
        index = NextFreeDeviceIndex(type);
    }
    std::string number = std::to_string(index);
    if (number.size() < 3) {
        number.insert(0, 3 - number.size(), '0');
    }
    return AddDevice(type, index, DevicePrefix(type) + number);
}

koInputDevice* koInputSystem::CreateVirtualDevice(int type) {
    const char* name = "";
    if (type == koInputDeviceType::Keyboard) {
        name = "VIRTUAL_KEYBOARD";
    } else if (type == koInputDeviceType::Mouse) {
        name = "VIRTUAL_MOUSE";
    } else if (type == koInputDeviceType::Hid) {
        name = "VIRTUAL_HID";
    }
    // The number -1 keeps virtual devices out of the numbering, since NextFreeDeviceIndex skips
    // negative numbers.
    koInputDevice* device = AddDevice(type, -1, name);
    if (device != nullptr) {
        // AddDevice doesn't mark a device as connected, so it is done here.
        device->connected = true;
        device->isVirtual = true;
    }
    return device;
}

void koInputSystem::DisconnectDevice(koInputDevice* device) {
    // Here index is the device's place in the list, unlike deviceIndex, which is the number in its
    // name. Comparing the entry with the pointer rejects a device that isn't at that place in this
    // list.
    if (device == nullptr || device->index < 0 || device->index >= devices.GetCount() ||
        devices[device->index] != device) {
        return;
    }
    // A device that others depend on stays in the list and the aggregators and is only marked as
    // disconnected. Its number becomes free all the same, because NextFreeDeviceIndex counts
    // connected devices only.
    if (device->dependencyCount > 0) {
        device->connected = false;
        return;
    }
    // The keyboard and mouse belong to the device, so the aggregators must drop them before the
    // device is removed. For other types the getters pass null.
    keyboardAggregator.RemoveKeyboard(device->GetAsKeyboard());
    mouseAggregator.RemoveMouse(device->GetAsMouse());
    // Forgetting the device here stops window events from reaching it and lets a later Initialize
    // create a new one.
    if (device == virtualKeyboardDevice) {
        virtualKeyboardDevice = nullptr;
    }
    if (device == virtualMouseDevice) {
        virtualMouseDevice = nullptr;
    }
    devices.Remove(device->index, true);
}

// Null is accepted and detaches the window system. A system of another platform is refused and the
// current one stays.
int koInputSystem::AssignWindowSystem(koWindowSystem* system) {
    if (system != nullptr && system->GetPlatform() != platform) {
        return koErrorSystem::GetInstance().RaiseError(koResult::kIncompatibleObject, __LINE__, this,
                                                       kInputSystemSourceFile);
    }
    windowSystem = system;
    return koErrorSystem::GetInstance().RaiseError(koResult::kSuccess, __LINE__, this, kInputSystemSourceFile);
}

// Needs AssignWindowSystem first. Virtual devices that already exist are kept, so calling this
// again doesn't duplicate them.
int koInputSystem::Initialize() {
    koErrorSystem& errors = koErrorSystem::GetInstance();
    if (windowSystem == nullptr) {
        return errors.RaiseError(koResult::kNoWindowSystem, __LINE__, this, kInputSystemSourceFile);
    }
    const int code = RegisterDevices();
    if (code != koResult::kSuccess) {
        return errors.RaiseError(code, __LINE__, this, kInputSystemSourceFile);
    }
    if (virtualKeyboardDevice == nullptr) {
        virtualKeyboardDevice = CreateVirtualDevice(koInputDeviceType::Keyboard);
    }
    if (virtualMouseDevice == nullptr) {
        virtualMouseDevice = CreateVirtualDevice(koInputDeviceType::Mouse);
    }
    const bool created = virtualKeyboardDevice != nullptr && virtualMouseDevice != nullptr;
    return errors.RaiseError(created ? koResult::kSuccess : koResult::kOutOfMemory, __LINE__, this,
                             kInputSystemSourceFile);
}

void koInputSystem::OnKeyMessage(int virtualKey, bool down, bool repeat) {
    koKeyboard* keyboard = GetVirtualKeyboard();
    // Messages are dropped while there is no virtual keyboard, and the range test protects the
    // keyMap subscript below.
    if (keyboard == nullptr || virtualKey < 0 || virtualKey >= kVirtualKeyCount) {
        return;
    }
    const int key = keyboard->keyMap[virtualKey];
    int state = koKeyState::Released;
    if (down) {
        // A repeat restates the key as the game will see it once what waits is consumed.
        state = repeat ? keyboard->GetLatestState(key) : koKeyState::Pressed;
    }
    // Passes the key's current conditions back in, so that only its state changes.
    keyboard->SetKeyState(key, state, keyboard->GetKey(key).conditions);
}

void koInputSystem::OnMouseMove(int x, int y, int screenX, int screenY) {
    // Mouse events are ignored until Initialize has created the virtual mouse.
    if (koMouse* mouse = GetVirtualMouse()) {
        mouse->UpdatePosition(x, y, false);
        mouse->SetScreenPosition(screenX, screenY);
    }
}

void koInputSystem::OnMouseButton(int button, bool down) {
    if (koMouse* mouse = GetVirtualMouse()) {
        mouse->SetButtonState(button, down ? koMouseButtonState::Pressed : koMouseButtonState::Released);
    }
}

void koInputSystem::OnMouseWheel(int amount) {
    if (koMouse* mouse = GetVirtualMouse()) {
        mouse->UpdateWheel(amount);
    }
}

koKeyboard* koInputSystem::GetVirtualKeyboard() const {
    return (virtualKeyboardDevice != nullptr) ? virtualKeyboardDevice->GetAsKeyboard() : nullptr;
}

koMouse* koInputSystem::GetVirtualMouse() const {
    return (virtualMouseDevice != nullptr) ? virtualMouseDevice->GetAsMouse() : nullptr;
}

koInputDevice* koInputSystem::GetDevice(int index) const {
    return (index >= 0 && index < devices.GetCount()) ? devices[index] : nullptr;
}

// Finds the lowest number no connected device of this type uses. If keyboards 0 and 2 are
// connected and the list also holds a mouse and a virtual device, the answer is 1.
int koInputSystem::NextFreeDeviceIndex(int type) const {
    const int count = devices.GetCount();
    // One slot per device is enough: count devices can fill at most the numbers 0 to count - 1,
    // and if they fill them all, count itself is free.
    std::vector<bool> used(static_cast<std::size_t>(count), false);
    for (int i = 0; i < count; ++i) {
        const koInputDevice* device = devices[i];
        const bool inTable = device->deviceIndex >= 0 && device->deviceIndex < count;
        if (device->connected && device->GetType() == type && inTable) {
            used[static_cast<std::size_t>(device->deviceIndex)] = true;
        }
    }
    for (int i = 0; i < count; ++i) {
        if (!used[static_cast<std::size_t>(i)]) {
            return i;
        }
    }
    return count;
}

// Creates the device, gives it its state and registers that state with the aggregators. Returns
// null if the list can't supply a device.
koInputDevice* koInputSystem::AddDevice(int type, int index, std::string name) {
    koInputDevice* device = devices.New<koRawInputDevice>(platform);
    if (device == nullptr) {
        return nullptr;
    }
    device->SetName(std::move(name));
    // Must come before unbound is set, because a change of type resets that flag, and before the
    // getters below, which return null until the type's state exists.
    device->SetType(type);
    device->deviceIndex = index;
    device->unbound = true;
    device->isVirtual = false;
    if (koKeyboard* keyboard = device->GetAsKeyboard()) {
        // OnKeyMessage translates virtual keys through this map, so it is filled in as soon as the
        // keyboard exists.
        keyboard->keyMap = CreateWindowsKeyMap();
        keyboardAggregator.AddKeyboard(keyboard);
    }
    mouseAggregator.AddMouse(device->GetAsMouse());
    return device;
}
