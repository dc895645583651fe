// Keyboard state machines, typed text and the keyboard aggregator. Main thread only.
#include "kos_keyboard.h"

#include "kos_key_codes.h"

#include <algorithm>
#include <cstring>

namespace {

// Keeps a small state machine per key and collects typed text. SetKeyState takes incoming events;
// Pressed and Released settle to Down and Up when ProcessKeyTransition consumes them or
// UpdateKeyStates moves all keys on. A transition that arrives before the last one has settled
// goes to the key's pending store, so a quick tap is not lost. The aggregator offers similar calls
// over a list of keyboards.
bool IsKeyTransition(int32_t state) {
    return state == koKeyState::Pressed || state == koKeyState::Released;
}

} // namespace

// A match is consumed: Pressed becomes Down, so asking again fails unless another press was
// pending.
bool koKeyboard::ProcessKeyTransition(int key, int state) {
    if (!IsValidKey(key) || keys[key].state != state) {
        return false;
    }
    if (state == koKeyState::Pressed) {
        keys[key].state = koKeyState::Down;
    } else if (state == koKeyState::Released) {
        keys[key].state = koKeyState::Up;
    }
    keys[key].pending.Pop(&keys[key].state);
    return true;
}

bool koKeyboard::IsKeyState(int key, int state) const {
    return GetKey(key).state == state;
}

void koKeyboard::SetKeyState(int key, int state, int conditions) {
    if (!IsValidKey(key)) {
        return;
    }
    Key& record = keys[key];
    // With a press and release before an update, the state stays Pressed and Released waits in
    // pending. Otherwise the new state takes over at once and pending is cleared.
    if (IsKeyTransition(state) && IsKeyTransition(record.state)) {
        record.pending.Push(state, record.state);
    } else {
        record.state = state;
        record.pending.Clear();
    }
    record.conditions = conditions;
    if (state == koKeyState::Pressed) {
        // Shift as it is at this event, not as the frame will see it.
        const int shift = GetLatestState(koKey::kShift);
        AppendTypedCharacter(GetTypedCharacter(key, shift == koKeyState::Down || shift == koKeyState::Pressed));
    }
}

int koKeyboard::GetLatestState(int key) const {
    const Key& record = GetKey(key);
    return record.pending.Latest(record.state);
}

bool koKeyboard::IsKeyDown(int key) const {
    const int32_t state = GetKey(key).state;
    return state == koKeyState::Down || state == koKeyState::Pressed;
}

void koKeyboard::UpdateKeyStates() {
    for (Key& key : keys) {
        if (key.state == koKeyState::Pressed) {
            key.state = koKeyState::Down;
        } else if (key.state == koKeyState::Released) {
            key.state = koKeyState::Up;
        }
        key.pending.Pop(&key.state);
    }
}

const koKeyboard::Key& koKeyboard::GetKey(int key) const {
    static const Key kAlwaysUp;
    return IsValidKey(key) ? keys[key] : kAlwaysUp;
}

void koKeyboard::AppendTypedCharacter(char character) {
    if (character == 0) {
        return;
    }
    // One byte is kept for the terminator. With a capacity of 8 and 7 characters stored, the
    // oldest is dropped, 6 move down and the new one lands at index 6.
    if (typedCount >= kTypedCapacity - 1) {
        std::memmove(typedText, typedText + 1, kTypedCapacity - 2);
        typedCount = kTypedCapacity - 2;
    }
    typedText[typedCount] = character;
    typedText[typedCount + 1] = '\0';
    ++typedCount;
}

// The search stops at the first keyboard that has the transition; the others keep theirs for later
// calls.
bool koKeyboardAggregator::ProcessKeyTransition(int key, int state) {
    return std::any_of(keyboards.begin(), keyboards.end(),
                       [&](koKeyboard* keyboard) { return keyboard->ProcessKeyTransition(key, state); });
}

void koKeyboardAggregator::SetKeyState(int key, int state, int conditions) {
    for (koKeyboard* keyboard : keyboards) {
        keyboard->SetKeyState(key, state, conditions);
    }
}

bool koKeyboardAggregator::IsKeyDown(int key) const {
    return std::any_of(keyboards.begin(), keyboards.end(),
                       [&](const koKeyboard* keyboard) { return keyboard->IsKeyDown(key); });
}

// Only the pointer is kept, so remove a keyboard before destroying it.
void koKeyboardAggregator::AddKeyboard(koKeyboard* keyboard) {
    if (keyboard != nullptr) {
        keyboards.push_back(keyboard);
    }
}

void koKeyboardAggregator::RemoveKeyboard(koKeyboard* keyboard) {
    keyboards.erase(std::remove(keyboards.begin(), keyboards.end(), keyboard), keyboards.end());
}
