// Mouse state machines, position and wheel, and the mouse aggregator. Main thread only.
#include "kos_mouse.h"

#include <algorithm>

namespace {

// Counters and their sums wrap like 32-bit hardware counters, so differences between two readings stay right
// and no amount of wheel turning or relative motion overflows a signed int.
int WrappingAdd(int a, int b) {
    // Unsigned addition wraps where signed overflow would be undefined: 2147483647 plus 1 gives
    // -2147483648.
    return static_cast<int>(static_cast<unsigned>(a) + static_cast<unsigned>(b));
}

bool IsButtonTransition(int32_t state) {
    return state == koMouseButtonState::Pressed || state == koMouseButtonState::Released;
}

} // namespace

// An invalid button reads as Up, so the answer is false.
bool koMouse::IsButtonDown(int button) const {
    const int state = GetButtonState(button);
    return state == koMouseButtonState::Down || state == koMouseButtonState::Pressed;
}

// A match consumes the transition, so a second call for the same press fails unless another was
// pending.
bool koMouse::ProcessMouseButton(int button, int state) {
    if (!IsValidButton(button) || buttons[button] != state) {
        return false;
    }
    if (state == koMouseButtonState::Released) {
        buttons[button] = koMouseButtonState::Up;
    } else if (state == koMouseButtonState::Pressed) {
        buttons[button] = koMouseButtonState::Down;
    }
    pendingButtons[button].Pop(&buttons[button]);
    return true;
}

void koMouse::SetScreenPosition(int newScreenX, int newScreenY) {
    screenX = newScreenX;
    screenY = newScreenY;
}

void koMouse::SetButtonState(int button, int state) {
    if (!IsValidButton(button)) {
        return;
    }
    // When a release follows a press not yet processed, it waits in the pending store so that both
    // can be seen. Any other change takes effect at once and clears what was waiting.
    if (IsButtonTransition(state) && IsButtonTransition(buttons[button])) {
        pendingButtons[button].Push(state, buttons[button]);
    } else {
        buttons[button] = state;
        pendingButtons[button].Clear();
    }
}

int koMouse::GetButtonState(int button) const {
    return IsValidButton(button) ? buttons[button] : koMouseButtonState::Up;
}

// Relative input adds to x and y, absolute input replaces them. The screen position is kept apart,
// through SetScreenPosition.
void koMouse::UpdatePosition(int newX, int newY, bool relative) {
    if (relative) {
        x = WrappingAdd(x, newX);
        y = WrappingAdd(y, newY);
    } else {
        x = newX;
        y = newY;
    }
}

void koMouse::UpdateWheel(int amount) {
    wheel = WrappingAdd(wheel, amount);
}

// Taken from the first mouse in the list, unlike x, y and wheel, which are summed; 0 without mice.
int koMouseAggregator::GetScreenX() const {
    return mice.empty() ? 0 : mice.front()->GetScreenX();
}

int koMouseAggregator::GetScreenY() const {
    return mice.empty() ? 0 : mice.front()->GetScreenY();
}

// Readings of 10 and -3 give 7. Adding or removing a mouse makes the total jump, so differences
// between readings mean movement only while the list is unchanged.
int koMouseAggregator::GetX() const {
    int sum = 0;
    for (const koMouse* mouse : mice) {
        sum = WrappingAdd(sum, mouse->GetX());
    }
    return sum;
}

int koMouseAggregator::GetY() const {
    int sum = 0;
    for (const koMouse* mouse : mice) {
        sum = WrappingAdd(sum, mouse->GetY());
    }
    return sum;
}

int koMouseAggregator::GetWheel() const {
    int sum = 0;
    for (const koMouse* mouse : mice) {
        sum = WrappingAdd(sum, mouse->GetWheel());
    }
    return sum;
}

bool koMouseAggregator::IsButtonDown(int button) const {
    return std::any_of(mice.begin(), mice.end(), [&](const koMouse* mouse) { return mouse->IsButtonDown(button); });
}

// Only the first mouse with the matching state is consumed; the rest keep theirs for later calls.
bool koMouseAggregator::ProcessMouseButton(int button, int state) {
    return std::any_of(mice.begin(), mice.end(),
                       [&](koMouse* mouse) { return mouse->ProcessMouseButton(button, state); });
}

// Duplicates are not filtered: a mouse added twice counts twice in the sums, and RemoveMouse drops
// both entries.
void koMouseAggregator::AddMouse(koMouse* mouse) {
    if (mouse != nullptr) {
        mice.push_back(mouse);
    }
}

void koMouseAggregator::RemoveMouse(koMouse* mouse) {
    mice.erase(std::remove(mice.begin(), mice.end(), mouse), mice.end());
}
