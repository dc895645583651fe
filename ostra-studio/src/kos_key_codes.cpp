// Key-code tables: Windows virtual keys to engine key codes, typed characters, and SDL scancodes to virtual
// keys. All tables are built once, at first use, and only read afterwards; any thread.
#include "kos_key_codes.h"

#include <SDL_scancode.h>

#include <array>

namespace {

// Virtual key -> key code. Runs of consecutive virtual keys map to runs of consecutive key codes.
struct VirtualKeyRun {
    int firstVirtualKey;
    int lastVirtualKey;
    KeyCode firstKey;
};

constexpr VirtualKeyRun kVirtualKeyRuns[] = {
    {0x08, 0x09, koKey::kBackspace},      {0x0C, 0x0D, koKey::kClear},       {0x10, 0x14, koKey::kShift},
    {0x1B, 0x1B, koKey::kEscape},         {0x1C, 0x1F, koKey::kConvert},     {0x20, 0x24, koKey::kSpace},
    {0x25, 0x28, koKey::kLeft},           {0x29, 0x2A, koKey::kSelect},      {0x2C, 0x2C, koKey::kPrintScreen},
    {0x2D, 0x2F, koKey::kInsert},         {0x30, 0x39, koKey::kDigit0},      {0x41, 0x5A, koKey::kA},
    {0x5B, 0x5D, koKey::kLeftWindows},    {0x5F, 0x5F, koKey::kSleep},       {0x60, 0x69, koKey::kNumpad0},
    {0x6A, 0x6F, koKey::kMultiply},       {0x70, 0x87, koKey::kF1},          {0x90, 0x91, koKey::kNumLock},
    {0xA0, 0xA5, koKey::kLeftShift},      {0xA6, 0xAC, koKey::kBrowserBack}, {0xAD, 0xAF, koKey::kVolumeMute},
    {0xB0, 0xB3, koKey::kMediaNextTrack}, {0xB4, 0xB7, koKey::kLaunchMail},  {0xBA, 0xBA, koKey::kOem1},
    {0xBB, 0xBE, koKey::kOemPlus},        {0xBF, 0xC0, koKey::kOem2},        {0xDB, 0xDF, koKey::kOem4},
    {0xFA, 0xFB, koKey::kPlay},           {0xFE, 0xFE, koKey::kOemClear},    {0xFF, 0xFF, koKey::kVirtualKeyFF},
};

std::array<int, kVirtualKeyCount> BuildWindowsKeyMap() {
    std::array<int, kVirtualKeyCount> map;
    map.fill(koKey::kNoKey);
    for (const VirtualKeyRun& run : kVirtualKeyRuns) {
        for (int vk = run.firstVirtualKey; vk <= run.lastVirtualKey; ++vk) {
            map[vk] = run.firstKey + (vk - run.firstVirtualKey);
        }
    }
    return map;
}

// Typed characters by key code: plain and shifted.
struct TypedCharacters {
    std::array<char, koKey::kCount> plain{};
    std::array<char, koKey::kCount> shifted{};

    void Set(KeyCode key, char plainCharacter, char shiftedCharacter) {
        plain[key] = plainCharacter;
        shifted[key] = shiftedCharacter;
    }
};

TypedCharacters BuildTypedCharacters() {
    TypedCharacters table;
    table.Set(koKey::kBackspace, 0x08, 0x08);
    table.Set(koKey::kTab, 0x09, 0x09);
    table.Set(koKey::kEnter, 0x0A, 0x0A);
    table.Set(koKey::kSpace, ' ', ' ');
    table.Set(koKey::kDelete, 0x7F, 0x7F);
    const char* digitsShifted = ")!@#$%^&*(";
    for (int i = 0; i < 10; ++i) {
        table.Set(koKey::kDigit0 + i, static_cast<char>('0' + i), digitsShifted[i]);
        table.Set(koKey::kNumpad0 + i, static_cast<char>('0' + i), static_cast<char>('0' + i));
    }
    for (int i = 0; i < 26; ++i) {
        table.Set(koKey::kA + i, static_cast<char>('a' + i), static_cast<char>('A' + i));
    }
    table.Set(koKey::kMultiply, '*', '*');
    table.Set(koKey::kAdd, '+', '+');
    table.Set(koKey::kSubtract, '-', '-');
    table.Set(koKey::kDecimal, '.', '.');
    table.Set(koKey::kDivide, '/', '/');
    table.Set(koKey::kOemPlus, '=', '+');
    table.Set(koKey::kOemComma, ',', '<');
    table.Set(koKey::kOemMinus, '-', '_');
    table.Set(koKey::kOemPeriod, '.', '>');
    table.Set(koKey::kOem1, ';', ':');
    table.Set(koKey::kOem2, '/', '?');
    table.Set(koKey::kOem3, '`', '~');
    table.Set(koKey::kOem4, '[', '{');
    table.Set(koKey::kOem5, '\\', '|');
    table.Set(koKey::kOem6, ']', '}');
    table.Set(koKey::kOem7, '\'', '"');
    return table;
}

const TypedCharacters& GetTypedCharacters() {
    static const TypedCharacters table = BuildTypedCharacters();
    return table;
}

// SDL scancode -> virtual key, in runs like the key map above.
struct ScancodeRun {
    int firstScancode;
    int lastScancode;
    int firstVirtualKey;
};

constexpr ScancodeRun kScancodeRuns[] = {
    {SDL_SCANCODE_A, SDL_SCANCODE_Z, 0x41},
    {SDL_SCANCODE_1, SDL_SCANCODE_9, 0x31},
    {SDL_SCANCODE_0, SDL_SCANCODE_0, 0x30},
    {SDL_SCANCODE_RETURN, SDL_SCANCODE_RETURN, 0x0D},
    {SDL_SCANCODE_ESCAPE, SDL_SCANCODE_ESCAPE, 0x1B},
    {SDL_SCANCODE_BACKSPACE, SDL_SCANCODE_BACKSPACE, 0x08},
    {SDL_SCANCODE_TAB, SDL_SCANCODE_TAB, 0x09},
    {SDL_SCANCODE_SPACE, SDL_SCANCODE_SPACE, 0x20},
    {SDL_SCANCODE_MINUS, SDL_SCANCODE_MINUS, 0xBD},
    {SDL_SCANCODE_EQUALS, SDL_SCANCODE_EQUALS, 0xBB},
    {SDL_SCANCODE_LEFTBRACKET, SDL_SCANCODE_LEFTBRACKET, 0xDB},
    {SDL_SCANCODE_RIGHTBRACKET, SDL_SCANCODE_RIGHTBRACKET, 0xDD},
    {SDL_SCANCODE_BACKSLASH, SDL_SCANCODE_BACKSLASH, 0xDC},
    {SDL_SCANCODE_NONUSHASH, SDL_SCANCODE_NONUSHASH, 0xDC},
    {SDL_SCANCODE_SEMICOLON, SDL_SCANCODE_SEMICOLON, 0xBA},
    {SDL_SCANCODE_APOSTROPHE, SDL_SCANCODE_APOSTROPHE, 0xDE},
    {SDL_SCANCODE_GRAVE, SDL_SCANCODE_GRAVE, 0xC0},
    {SDL_SCANCODE_COMMA, SDL_SCANCODE_COMMA, 0xBC},
    {SDL_SCANCODE_PERIOD, SDL_SCANCODE_PERIOD, 0xBE},
    {SDL_SCANCODE_SLASH, SDL_SCANCODE_SLASH, 0xBF},
    {SDL_SCANCODE_CAPSLOCK, SDL_SCANCODE_CAPSLOCK, 0x14},
    {SDL_SCANCODE_F1, SDL_SCANCODE_F12, 0x70},
    {SDL_SCANCODE_PRINTSCREEN, SDL_SCANCODE_PRINTSCREEN, 0x2C},
    {SDL_SCANCODE_SCROLLLOCK, SDL_SCANCODE_SCROLLLOCK, 0x91},
    {SDL_SCANCODE_PAUSE, SDL_SCANCODE_PAUSE, 0x13},
    {SDL_SCANCODE_INSERT, SDL_SCANCODE_INSERT, 0x2D},
    {SDL_SCANCODE_HOME, SDL_SCANCODE_HOME, 0x24},
    {SDL_SCANCODE_PAGEUP, SDL_SCANCODE_PAGEUP, 0x21},
    {SDL_SCANCODE_DELETE, SDL_SCANCODE_DELETE, 0x2E},
    {SDL_SCANCODE_END, SDL_SCANCODE_END, 0x23},
    {SDL_SCANCODE_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, 0x22},
    {SDL_SCANCODE_RIGHT, SDL_SCANCODE_RIGHT, 0x27},
    {SDL_SCANCODE_LEFT, SDL_SCANCODE_LEFT, 0x25},
    {SDL_SCANCODE_DOWN, SDL_SCANCODE_DOWN, 0x28},
    {SDL_SCANCODE_UP, SDL_SCANCODE_UP, 0x26},
    {SDL_SCANCODE_NUMLOCKCLEAR, SDL_SCANCODE_NUMLOCKCLEAR, 0x90},
    {SDL_SCANCODE_KP_DIVIDE, SDL_SCANCODE_KP_DIVIDE, 0x6F},
    {SDL_SCANCODE_KP_MULTIPLY, SDL_SCANCODE_KP_MULTIPLY, 0x6A},
    {SDL_SCANCODE_KP_MINUS, SDL_SCANCODE_KP_MINUS, 0x6D},
    {SDL_SCANCODE_KP_PLUS, SDL_SCANCODE_KP_PLUS, 0x6B},
    {SDL_SCANCODE_KP_ENTER, SDL_SCANCODE_KP_ENTER, 0x0D},
    {SDL_SCANCODE_KP_1, SDL_SCANCODE_KP_9, 0x61},
    {SDL_SCANCODE_KP_0, SDL_SCANCODE_KP_0, 0x60},
    {SDL_SCANCODE_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, 0x6E},
    {SDL_SCANCODE_APPLICATION, SDL_SCANCODE_APPLICATION, 0x5D},
    {SDL_SCANCODE_F13, SDL_SCANCODE_F24, 0x7C},
    {SDL_SCANCODE_EXECUTE, SDL_SCANCODE_EXECUTE, 0x2B},
    {SDL_SCANCODE_HELP, SDL_SCANCODE_HELP, 0x2F},
    {SDL_SCANCODE_MENU, SDL_SCANCODE_MENU, 0x5D},
    {SDL_SCANCODE_SELECT, SDL_SCANCODE_SELECT, 0x29},
    {SDL_SCANCODE_MUTE, SDL_SCANCODE_MUTE, 0xAD},
    {SDL_SCANCODE_VOLUMEUP, SDL_SCANCODE_VOLUMEUP, 0xAF},
    {SDL_SCANCODE_VOLUMEDOWN, SDL_SCANCODE_VOLUMEDOWN, 0xAE},
    {SDL_SCANCODE_KP_COMMA, SDL_SCANCODE_KP_COMMA, 0x6C},
    {SDL_SCANCODE_CLEAR, SDL_SCANCODE_CLEAR, 0x0C},
    {SDL_SCANCODE_RETURN2, SDL_SCANCODE_RETURN2, 0x0D},
    {SDL_SCANCODE_SEPARATOR, SDL_SCANCODE_SEPARATOR, 0x6C},
    {SDL_SCANCODE_KP_CLEAR, SDL_SCANCODE_KP_CLEAR, 0x0C},
    {SDL_SCANCODE_LCTRL, SDL_SCANCODE_LCTRL, 0x11},
    {SDL_SCANCODE_LSHIFT, SDL_SCANCODE_LSHIFT, 0x10},
    {SDL_SCANCODE_LALT, SDL_SCANCODE_LALT, 0x12},
    {SDL_SCANCODE_LGUI, SDL_SCANCODE_LGUI, 0x5B},
    {SDL_SCANCODE_RCTRL, SDL_SCANCODE_RCTRL, 0x11},
    {SDL_SCANCODE_RSHIFT, SDL_SCANCODE_RSHIFT, 0x10},
    {SDL_SCANCODE_RALT, SDL_SCANCODE_RALT, 0x12},
    {SDL_SCANCODE_RGUI, SDL_SCANCODE_RGUI, 0x5C},
    {SDL_SCANCODE_AUDIONEXT, SDL_SCANCODE_AUDIOPLAY, 0xB0}, // next, previous, stop, play/pause
    {SDL_SCANCODE_AUDIOMUTE, SDL_SCANCODE_AUDIOMUTE, 0xAD},
    {SDL_SCANCODE_MEDIASELECT, SDL_SCANCODE_MEDIASELECT, 0xB5},
    {SDL_SCANCODE_MAIL, SDL_SCANCODE_MAIL, 0xB4},
    {SDL_SCANCODE_CALCULATOR, SDL_SCANCODE_CALCULATOR, 0xB7},
    {SDL_SCANCODE_COMPUTER, SDL_SCANCODE_COMPUTER, 0xB6},
    {SDL_SCANCODE_AC_SEARCH, SDL_SCANCODE_AC_SEARCH, 0xAA},
    {SDL_SCANCODE_AC_HOME, SDL_SCANCODE_AC_HOME, 0xAC},
    {SDL_SCANCODE_AC_BACK, SDL_SCANCODE_AC_BACK, 0xA6},
    {SDL_SCANCODE_AC_FORWARD, SDL_SCANCODE_AC_FORWARD, 0xA7},
    {SDL_SCANCODE_AC_STOP, SDL_SCANCODE_AC_STOP, 0xA9},
    {SDL_SCANCODE_AC_REFRESH, SDL_SCANCODE_AC_REFRESH, 0xA8},
    {SDL_SCANCODE_AC_BOOKMARKS, SDL_SCANCODE_AC_BOOKMARKS, 0xAB},
    {SDL_SCANCODE_SLEEP, SDL_SCANCODE_SLEEP, 0x5F},
};

std::array<uint8_t, SDL_NUM_SCANCODES> BuildScancodeMap() {
    std::array<uint8_t, SDL_NUM_SCANCODES> map{};
    for (const ScancodeRun& run : kScancodeRuns) {
        for (int scancode = run.firstScancode; scancode <= run.lastScancode; ++scancode) {
            map[scancode] = static_cast<uint8_t>(run.firstVirtualKey + (scancode - run.firstScancode));
        }
    }
    return map;
}

} // namespace

const int* CreateWindowsKeyMap() {
    static const std::array<int, kVirtualKeyCount> map = BuildWindowsKeyMap();
    return map.data();
}

KeyCode MapVirtualKey(int virtualKey) {
    if (virtualKey < 0 || virtualKey >= kVirtualKeyCount) {
        return koKey::kNoKey;
    }
    return CreateWindowsKeyMap()[virtualKey];
}

char GetTypedCharacter(KeyCode key, bool shifted) {
    if (key < 0 || key >= koKey::kCount) {
        return 0;
    }
    const TypedCharacters& table = GetTypedCharacters();
    return shifted ? table.shifted[key] : table.plain[key];
}

int SdlScancodeToVirtualKey(int scancode) {
    static const std::array<uint8_t, SDL_NUM_SCANCODES> map = BuildScancodeMap();
    if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) {
        return 0;
    }
    return map[scancode];
}
