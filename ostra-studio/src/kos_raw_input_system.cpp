// Raw input on Windows: device registration, the device list and WM_INPUT packets turned into key and button
// states of each physical device's record. Main thread only.
#include "kos_raw_input_system.h"

#include "kos_error_system.h"
#include "kos_input_device_record.h"
#include "kos_key_codes.h"
#include "kos_text_encoding.h"
#include "kos_win32_window.h"
#include "kos_window_system.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace {

// Turns Windows raw input packets into state changes on one record per physical device.
// RegisterDevices asks for mouse and keyboard packets; ProcessRawInput then reads each packet into
// a shared buffer, gets its record from FindOrBindDevice and writes keys, motion or buttons to it.
// The two status checks take a fresh device list through ReadDeviceList and disconnect records
// that are no longer on it. FindOrBindDevice can later bind a disconnected record again under a
// new handle.
constexpr const char* kRawInputSystemSourceFile = "kos_windows_input_system";
constexpr UINT kMaxDeviceName = 256; // wide characters read of a device's system name

int DeviceType(DWORD rawType) {
    switch (rawType) {
    case RIM_TYPEMOUSE:
        return koInputDeviceType::Mouse;
    case RIM_TYPEKEYBOARD:
        return koInputDeviceType::Keyboard;
    case RIM_TYPEHID:
        return koInputDeviceType::Hid;
    default:
        return koInputDeviceType::Other;
    }
}

// The engine device type of a listed raw device, read from its information block.
int ListedDeviceType(HANDLE device) {
    RID_DEVICE_INFO info = {};
    // Windows requires cbSize to be filled in before the query.
    info.cbSize = sizeof(info);
    UINT size = sizeof(info);
    if (GetRawInputDeviceInfoW(device, RIDI_DEVICEINFO, &info, &size) == static_cast<UINT>(-1)) {
        // A failed query gives -1 in place of a type. The pair still enters the list, and IsListed
        // compares it with the record's type like any other.
        return -1;
    }
    return DeviceType(info.dwType);
}

std::string SystemName(HANDLE device) {
    std::array<wchar_t, kMaxDeviceName> name{};
    // For a device name this size counts characters, not bytes, so the array length is passed as
    // it is.
    UINT size = kMaxDeviceName;
    const UINT read = GetRawInputDeviceInfoW(device, RIDI_DEVICENAME, name.data(), &size);
    // Both an error and an empty read give an empty name, which FindOrBindDevice does not use for
    // matching.
    if (read == static_cast<UINT>(-1) || read == 0) {
        return {};
    }
    name.back() = L'\0';
    return koWideToUtf8(name.data());
}

// Button slots 0..7 of a raw mouse packet: the down and up flags of each slot, down applied first. Slots 3..5
// repeat the first three buttons under their numbered names.
struct ButtonFlags {
    USHORT down;
    USHORT up;
};
constexpr ButtonFlags kButtonFlags[koMouse::kButtonCount] = {
    {RI_MOUSE_LEFT_BUTTON_DOWN, RI_MOUSE_LEFT_BUTTON_UP},     {RI_MOUSE_RIGHT_BUTTON_DOWN, RI_MOUSE_RIGHT_BUTTON_UP},
    {RI_MOUSE_MIDDLE_BUTTON_DOWN, RI_MOUSE_MIDDLE_BUTTON_UP}, {RI_MOUSE_BUTTON_1_DOWN, RI_MOUSE_BUTTON_1_UP},
    {RI_MOUSE_BUTTON_2_DOWN, RI_MOUSE_BUTTON_2_UP},           {RI_MOUSE_BUTTON_3_DOWN, RI_MOUSE_BUTTON_3_UP},
    {RI_MOUSE_BUTTON_4_DOWN, RI_MOUSE_BUTTON_4_UP},           {RI_MOUSE_BUTTON_5_DOWN, RI_MOUSE_BUTTON_5_UP},
};

} // namespace

// RIDEV_INPUTSINK delivers packets even while the window is in the background, and Windows wants a
// target window for it, so the first window has to exist before this call.
int koWindowsInputSystem::RegisterDevices() {
    HWND target = nullptr;
    if (windowSystem != nullptr && windowSystem->GetWindowCount() > 0) {
        target = static_cast<HWND>(static_cast<koWindowsWindow*>(windowSystem->GetWindow(0))->GetHandle());
    }
    RAWINPUTDEVICE registrations[2] = {
        {1, 2, RIDEV_INPUTSINK, target}, // generic desktop: mouse
        {1, 6, RIDEV_INPUTSINK, target}, // generic desktop: keyboard
    };
    const bool registered = RegisterRawInputDevices(registrations, 2, sizeof(RAWINPUTDEVICE)) != 0;
    return koErrorSystem::GetInstance().RaiseError(registered ? koResult::kSuccess
                                                              : koResult::kRawInputRegistrationRefused,
                                                   __LINE__, this, kRawInputSystemSourceFile);
}

int koWindowsInputSystem::ReadDeviceList(std::vector<std::pair<void*, int>>* listed) {
    UINT count = 0;
    // With a null buffer the call only reports how many devices there are.
    if (GetRawInputDeviceList(nullptr, &count, sizeof(RAWINPUTDEVICELIST)) == static_cast<UINT>(-1)) {
        return koResult::kRawInputListFailed;
    }
    std::vector<RAWINPUTDEVICELIST> entries(count);
    const UINT read = (count == 0) ? 0 : GetRawInputDeviceList(entries.data(), &count, sizeof(RAWINPUTDEVICELIST));
    // A device plugged in between the two calls makes the buffer too small, which also ends up
    // here as a failed list.
    if (read == static_cast<UINT>(-1)) {
        return koResult::kRawInputListFailed;
    }
    // Devices can also vanish between the calls: with 5 counted and 4 read, the unused last entry
    // is dropped.
    entries.resize(read);
    for (const RAWINPUTDEVICELIST& entry : entries) {
        listed->emplace_back(entry.hDevice, ListedDeviceType(entry.hDevice));
    }
    return koResult::kSuccess;
}

namespace {

bool IsListed(const koInputDevice* device, const std::vector<std::pair<void*, int>>& listed) {
    const void* handle = static_cast<const koRawInputDevice*>(device)->GetRawHandle();
    for (const auto& [listedHandle, type] : listed) {
        // Handle and type must both match, so a handle reused by a device of another type does not
        // keep the old record connected.
        if (listedHandle == handle && type == device->GetType()) {
            return true;
        }
    }
    return false;
}

} // namespace

int koWindowsInputSystem::CheckDeviceStatus(koInputDevice* device) {
    koErrorSystem& errors = koErrorSystem::GetInstance();
    if (device == nullptr) {
        return errors.RaiseError(koResult::kInvalidArgument, __LINE__, this, kRawInputSystemSourceFile);
    }
    std::vector<std::pair<void*, int>> listed;
    const int code = ReadDeviceList(&listed);
    if (code != koResult::kSuccess) {
        // Without a list nothing is known about the device, so it stays as it is instead of being
        // disconnected.
        return errors.RaiseError(code, __LINE__, this, kRawInputSystemSourceFile);
    }
    if (!IsListed(device, listed)) {
        DisconnectDevice(device);
    }
    return errors.RaiseError(koResult::kSuccess, __LINE__, this, kRawInputSystemSourceFile);
}

int koWindowsInputSystem::CheckAllDevices() {
    koErrorSystem& errors = koErrorSystem::GetInstance();
    std::vector<std::pair<void*, int>> listed;
    const int code = ReadDeviceList(&listed);
    if (code != koResult::kSuccess) {
        return errors.RaiseError(code, __LINE__, this, kRawInputSystemSourceFile);
    }
    // Virtual devices are fed by window messages and never listed: they stay.
    for (int i = devices.GetCount() - 1; i >= 0; --i) {
        // DisconnectDevice may shorten the list, so the index is tested again on each turn. If the
        // count falls from 3 to 1 at index 2, index 1 is skipped and index 0 is still checked.
        if (i < devices.GetCount() && !devices[i]->isVirtual && !IsListed(devices[i], listed)) {
            DisconnectDevice(devices[i]);
        }
    }
    return errors.RaiseError(koResult::kSuccess, __LINE__, this, kRawInputSystemSourceFile);
}

// Looks for a record in order of certainty: the same handle, then a disconnected record with the
// same system name, then an unbound one of the same type, and last a new record. The result is
// null only if CreateDevice gives none.
koRawInputDevice* koWindowsInputSystem::FindOrBindDevice(void* rawHandle, uint32_t rawType) {
    for (int i = 0; i < devices.GetCount(); ++i) {
        auto* device = static_cast<koRawInputDevice*>(devices[i]);
        if (!device->isVirtual && device->GetRawHandle() == rawHandle) {
            return device;
        }
    }
    const int type = DeviceType(rawType);
    std::array<uint8_t, koRawInputDevice::kDeviceInfoBytes> info{};
    RID_DEVICE_INFO deviceInfo = {};
    deviceInfo.cbSize = sizeof(deviceInfo);
    UINT infoSize = sizeof(deviceInfo);
    // If the query fails, the information stays all zero and the device is bound anyway.
    if (GetRawInputDeviceInfoW(rawHandle, RIDI_DEVICEINFO, &deviceInfo, &infoSize) != static_cast<UINT>(-1)) {
        std::memcpy(info.data(), &deviceInfo, std::min(info.size(), sizeof(deviceInfo)));
    }
    const std::string name = SystemName(rawHandle);
    koRawInputDevice* chosen = nullptr;
    // A device that went away and comes back under a new handle keeps its record; an unreadable (empty) name
    // identifies nothing.
    for (int i = 0; i < devices.GetCount() && chosen == nullptr && !name.empty(); ++i) {
        auto* device = static_cast<koRawInputDevice*>(devices[i]);
        if (!device->isVirtual && !device->connected && device->GetSystemName() == name) {
            chosen = device;
        }
    }
    // Runs after the name search, so a returning device gets its own record back before a spare
    // one is used.
    for (int i = 0; i < devices.GetCount() && chosen == nullptr; ++i) {
        auto* device = static_cast<koRawInputDevice*>(devices[i]);
        if (!device->isVirtual && device->unbound && !device->connected && device->GetType() == type) {
            chosen = device;
        }
    }
    if (chosen == nullptr) {
        chosen = static_cast<koRawInputDevice*>(CreateDevice(type, -1));
    }
    if (chosen != nullptr) {
        // Reused records are bound too: they need the new handle so that the next packet finds
        // them in the first loop.
        chosen->Bind(rawHandle, info, name);
    }
    return chosen;
}

// All paths return kSuccess: a packet that cannot be read or matched to a device is dropped
// without an error.
int koWindowsInputSystem::ProcessRawInput(void* rawInput) {
    HRAWINPUT input = static_cast<HRAWINPUT>(rawInput);
    UINT size = 0;
    if (GetRawInputData(input, RID_INPUT, nullptr, &size, sizeof(RAWINPUTHEADER)) != 0 || size == 0) {
        return koResult::kSuccess;
    }
    // The buffer only grows and is reused by later packets, so it can be longer than the current
    // one; the code below must go by size, not by packet.size().
    if (packet.size() < size) {
        packet.resize(size, 0);
    }
    UINT capacity = size;
    if (GetRawInputData(input, RID_INPUT, packet.data(), &capacity, sizeof(RAWINPUTHEADER)) != size) {
        return koResult::kSuccess;
    }
    RAWINPUT raw;
    // The copy gives a properly aligned structure, and the limit keeps a packet longer than
    // RAWINPUT from overrunning it.
    std::memcpy(&raw, packet.data(), std::min<size_t>(sizeof(raw), size));
    if (raw.header.hDevice == nullptr) {
        return koResult::kSuccess;
    }
    koRawInputDevice* device = FindOrBindDevice(raw.header.hDevice, raw.header.dwType);
    if (device == nullptr) {
        return koResult::kSuccess;
    }
    // The packet type decides which member of the data union is valid, so it must agree with the
    // kind of record.
    if (koKeyboard* keyboard = device->GetAsKeyboard(); keyboard != nullptr && raw.header.dwType == RIM_TYPEKEYBOARD) {
        const RAWKEYBOARD& keys = raw.data.keyboard;
        // The mask keeps the index within 0..255.
        const int key = keyboard->keyMap[keys.VKey & 0xFF];
        // A key without an E0 or E1 prefix keeps the conditions it already had.
        int conditions = keyboard->GetKey(key).conditions;
        if ((keys.Flags & RI_KEY_E0) != 0) {
            conditions = 2;
        } else if ((keys.Flags & RI_KEY_E1) != 0) {
            conditions = 1;
        }
        // Every make event, auto-repeat included, is a new press.
        const int state = ((keys.Flags & RI_KEY_BREAK) != 0) ? koKeyState::Released : koKeyState::Pressed;
        keyboard->SetKeyState(key, state, conditions);
    } else if (koMouse* mouse = device->GetAsMouse(); mouse != nullptr && raw.header.dwType == RIM_TYPEMOUSE) {
        const RAWMOUSE& motion = raw.data.mouse;
        POINT cursor;
        // The screen position comes from the system cursor, not from the raw motion; if the query
        // fails, the old position stays.
        if (GetCursorPos(&cursor) != 0) {
            mouse->SetScreenPosition(cursor.x, cursor.y);
        }
        // The last argument is true for relative motion, that is, when the absolute flag is clear.
        mouse->UpdatePosition(motion.lLastX, motion.lLastY, (motion.usFlags & MOUSE_MOVE_ABSOLUTE) == 0);
        if ((motion.usButtonFlags & RI_MOUSE_WHEEL) != 0) {
            // The wheel step is a signed value in an unsigned field: 0xFF88 becomes -120 through
            // the cast.
            mouse->UpdateWheel(static_cast<SHORT>(motion.usButtonData));
        }
        // One packet can change several slots. A left press sets slots 0 and 3, since both test
        // the same flag; if a packet holds down and up for one slot, it ends released.
        for (int slot = 0; slot < koMouse::kButtonCount; ++slot) {
            if ((motion.usButtonFlags & kButtonFlags[slot].down) != 0) {
                mouse->SetButtonState(slot, koMouseButtonState::Pressed);
            }
            if ((motion.usButtonFlags & kButtonFlags[slot].up) != 0) {
                mouse->SetButtonState(slot, koMouseButtonState::Released);
            }
        }
    }
    return koResult::kSuccess;
}
