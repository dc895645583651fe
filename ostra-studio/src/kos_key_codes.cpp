// Key-code tables: Windows virtual keys to engine key codes and typed characters. All tables are built once,
// at first use, and only read afterwards; any thread.
#include "kos_key_codes.h"

#include <array>

namespace {

// Virtual key -> key code. Runs of consecutive virtual keys map to runs of consecutive key codes.
struct VirtualKeyRun {
    int firstVirtualKey;
    int lastVirtualKey;
    KeyCode firstKey;
};

// Runs must not overlap, and the koKey values must stay consecutive across each run, or keys shift
// to their neighbours. Virtual keys in the gaps, such as 0x0A, 0x0B and 0x2B, have no key code.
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
    // The array starts uninitialised, so it is filled before the runs are applied; the gaps then
    // read as kNoKey.
    map.fill(koKey::kNoKey);
    for (const VirtualKeyRun& run : kVirtualKeyRuns) {
        for (int vk = run.firstVirtualKey; vk <= run.lastVirtualKey; ++vk) {
            // Virtual key 0x43, in the run starting at 0x41, gives kA + 2.
            map[vk] = run.firstKey + (vk - run.firstVirtualKey);
        }
    }
    return map;
}

// Typed characters by key code: plain and shifted.
struct TypedCharacters {
    // Zero means that the key types nothing; AppendTypedCharacter ignores it.
    std::array<char, koKey::kCount> plain{};
    std::array<char, koKey::kCount> shifted{};

    void Set(KeyCode key, char plainCharacter, char shiftedCharacter) {
        plain[key] = plainCharacter;
        shifted[key] = shiftedCharacter;
    }
};

// The loops rely on consecutive key codes for digits, numpad digits and letters. Keys not set
// here, such as the arrows, keep zero.
TypedCharacters BuildTypedCharacters() {
    TypedCharacters table;
    table.Set(koKey::kBackspace, 0x08, 0x08);
    table.Set(koKey::kTab, 0x09, 0x09);
    table.Set(koKey::kEnter, 0x0A, 0x0A);
    table.Set(koKey::kSpace, ' ', ' ');
    table.Set(koKey::kDelete, 0x7F, 0x7F);
    // Indexed by digit, so it starts with the shifted 0; index 2 gives '@'.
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
    // From here on the characters are those of a US keyboard, whatever layout is active.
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

// A function-local static is initialised once even when several threads arrive together, so
// callers need no lock.
const TypedCharacters& GetTypedCharacters() {
    static const TypedCharacters table = BuildTypedCharacters();
    return table;
}

} // namespace

// The array is static, so callers must not free it, and the pointer stays valid for the life of
// the program.
const int* CreateWindowsKeyMap() {
    static const std::array<int, kVirtualKeyCount> map = BuildWindowsKeyMap();
    return map.data();
}

// The raw array has no range check, so it is done here. kNoKey stands for out of range as well as
// unmapped.
KeyCode MapVirtualKey(int virtualKey) {
    if (virtualKey < 0 || virtualKey >= kVirtualKeyCount) {
        return koKey::kNoKey;
    }
    return CreateWindowsKeyMap()[virtualKey];
}

// Returns 0 for a bad key code as well as for a key without a character. Only shift is considered,
// not Caps Lock.
char GetTypedCharacter(KeyCode key, bool shifted) {
    if (key < 0 || key >= koKey::kCount) {
        return 0;
    }
    const TypedCharacters& table = GetTypedCharacters();
    return shifted ? table.shifted[key] : table.plain[key];
}
