// Mouse state records: position, wheel, screen position and eight button state machines, and the aggregator
// that answers for every mouse at once. Main thread only.
#pragma once

#include "kos_transition_queue.h"

#include <cstdint>
#include <vector>

// Mouse button states.
struct koMouseButtonState {
    enum : int32_t { Up = 0, Down = 1, Released = 2, Pressed = 3 }; // Released / Pressed: not yet consumed
};

class koMouse {
public:
    static constexpr int kButtonCount = 8;
    static constexpr int kWheelNotch = 120; // wheel units per notch

    koMouse() = default;
    virtual ~koMouse() = default;

    virtual int GetScreenX() const { return screenX; } // desktop px, y down
    virtual int GetScreenY() const { return screenY; }
    virtual int GetX() const { return x; } // client px (y down) or the sum of relative motion
    virtual int GetY() const { return y; }
    virtual int GetWheel() const { return wheel; } // running sum, never reset
    virtual bool IsButtonDown(int button) const;   // Down or Pressed
    // Consumes a transition: when the button's state is state, Released becomes Up, Pressed becomes Down, the
    // next waiting transition (if any) becomes the state and the answer is true; otherwise false and nothing
    // changes.
    virtual bool ProcessMouseButton(int button, int state);

    void SetScreenPosition(int newScreenX, int newScreenY);
    // Buttons outside 0..7 are ignored. A transition (Pressed, Released) arriving while the button still holds an
    // unconsumed one waits behind it, so a click inside one frame is seen as a press and then a release; Up and
    // Down are stored at once.
    void SetButtonState(int button, int state);
    int GetButtonState(int button) const;       // Up for buttons outside 0..7
    void UpdatePosition(int newX, int newY, bool relative);
    void UpdateWheel(int amount);

protected:
    static bool IsValidButton(int button) { return button >= 0 && button < kButtonCount; }

    int32_t x = 0;
    int32_t y = 0;
    int32_t wheel = 0;
    int32_t screenX = 0;
    int32_t screenY = 0;
    int32_t buttons[kButtonCount] = {};
    koTransitionQueue pendingButtons[kButtonCount]; // transitions waiting behind an unconsumed one
};

// Answers for every mouse it lists (not owned): the first mouse's screen position, summed position and wheel.
class koMouseAggregator : public koMouse {
public:
    int GetScreenX() const override;
    int GetScreenY() const override;
    int GetX() const override;
    int GetY() const override;
    int GetWheel() const override;
    bool IsButtonDown(int button) const override;
    bool ProcessMouseButton(int button, int state) override; // stops at the first mouse that answers true

    void AddMouse(koMouse* mouse);
    void RemoveMouse(koMouse* mouse);
    int GetMouseCount() const { return static_cast<int>(mice.size()); }

private:
    std::vector<koMouse*> mice;
};
