// The engine's key codes (0-151, 151 = no key), the Windows virtual-key map, the typed-character tables and
// the table from SDL scancodes to virtual-key numbers. Tables are built once and read-only; any thread.
#pragma once

#include <cstdint>

// An engine key code: the only key numbering used above the platform layer.
using KeyCode = int;

namespace koKey {
enum : KeyCode {
    kBackspace = 0, kTab, kClear, kEnter, kShift, kControl, kAlt, kPause, kCapsLock, kEscape,
    kConvert = 10, kNonConvert, kAccept, kModeChange,
    kSpace = 14, kPageUp, kPageDown, kEnd, kHome,
    kLeft = 19, kUp, kRight, kDown,
    kSelect = 23, kPrint, kPrintScreen, kInsert, kDelete, kHelp,
    kDigit0 = 29, kDigit1, kDigit2, kDigit3, kDigit4, kDigit5, kDigit6, kDigit7, kDigit8, kDigit9,
    kA = 39, kB, kC, kD, kE, kF, kG, kH, kI, kJ, kK, kL, kM, kN, kO, kP, kQ, kR, kS, kT, kU, kV, kW, kX, kY, kZ,
    kLeftWindows = 65, kRightWindows, kApplications, kSleep,
    kNumpad0 = 69, kNumpad1, kNumpad2, kNumpad3, kNumpad4, kNumpad5, kNumpad6, kNumpad7, kNumpad8, kNumpad9,
    kMultiply = 79, kAdd, kSeparator, kSubtract, kDecimal, kDivide,
    kF1 = 85, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kF11, kF12,
    kF13 = 97, kF14, kF15, kF16, kF17, kF18, kF19, kF20, kF21, kF22, kF23, kF24,
    kNumLock = 109, kScrollLock,
    kLeftShift = 111, kRightShift, kLeftControl, kRightControl, kLeftAlt, kRightAlt,
    kBrowserBack = 117, kBrowserForward, kBrowserRefresh, kBrowserStop, kBrowserSearch, kBrowserFavorites,
    kBrowserHome,
    kVolumeMute = 124, kVolumeDown, kVolumeUp,
    kMediaNextTrack = 127, kMediaPreviousTrack, kMediaStop, kMediaPlayPause,
    kLaunchMail = 131, kLaunchMediaSelect, kLaunchApplication1, kLaunchApplication2,
    kOemPlus = 135, kOemComma, kOemMinus, kOemPeriod, kOemClear,
    kOem1 = 140, kOem2, kOem3, kOem4, kOem5, kOem6, kOem7, kOem8,
    kPlay = 148, kZoom, kVirtualKeyFF,
    kNoKey = 151,
};
constexpr int kCount = 152;        // key codes 0..151; keyboard state arrays are indexed by them
} // namespace koKey

constexpr int kVirtualKeyCount = 256;

// The 256-entry table from Windows virtual-key number to engine key code (151 where the engine has no key).
// Built on first call; the same table for the whole process, never freed.
const int* CreateWindowsKeyMap();

// Engine key code of a virtual-key number; 151 for unmapped keys and for numbers outside 0..255.
KeyCode MapVirtualKey(int virtualKey);

// Character typed by a key code (plain or with Shift held), or 0 when the key types nothing or is out of range.
char GetTypedCharacter(KeyCode key, bool shifted);

// Windows virtual-key number for an SDL scancode (as an int); left and right Shift, Control and Alt give the
// side-less keys. 0 (no virtual key, which maps to 151) for scancodes without one or out of range.
int SdlScancodeToVirtualKey(int scancode);
