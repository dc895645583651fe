// Keyboard state records: per-key state machines indexed by engine key code, the typed text, and the
// aggregator that answers for every keyboard at once. Main thread only.
#pragma once

#include "kos_transition_queue.h"

#include <cstdint>
#include <vector>

// Key states.
struct koKeyState {
    enum : int32_t { Up = 1, Down = 2, Released = 3, Pressed = 4 }; // Released / Pressed: not yet consumed
};

// How a key arrived: plain, with the E1 prefix, or as an extended (E0) key.
struct koKeyCondition {
    enum : int32_t { None = 0, E1 = 1, E0 = 2 };
};

class koKeyboard {
public:
    static constexpr int kKeyCount = 256;      // key records, indexed by engine key code
    static constexpr int kTypedCapacity = 256; // typed text buffer including the terminator

    struct Key {
        int32_t state = koKeyState::Up;
        int32_t conditions = koKeyCondition::None;
        koTransitionQueue pending; // transitions waiting behind an unconsumed one
    };

    koKeyboard() = default;
    virtual ~koKeyboard() = default;

    // Consumes a transition: when the key's state is state, Pressed becomes Down, Released becomes Up, the next
    // waiting transition (if any) becomes the state and the answer is true; otherwise false and nothing changes.
    virtual bool ProcessKeyTransition(int key, int state);
    virtual bool IsKeyState(int key, int state) const;
    // Stores state and conditions; a Pressed key appends its typed character (Shift picks the shifted table).
    // A transition (Pressed, Released) arriving while the key still holds an unconsumed one waits behind it, so
    // a tap inside one frame is seen as a press and then a release; Up and Down are stored at once.
    virtual void SetKeyState(int key, int state, int conditions);
    // The state the key will have once every waiting transition is consumed.
    int GetLatestState(int key) const;
    virtual bool IsKeyDown(int key) const; // Down or Pressed

    // Ages every key at the end of a frame: Pressed becomes Down, Released becomes Up, and the next waiting
    // transition becomes the state for the next frame.
    void UpdateKeyStates();
    const Key& GetKey(int key) const; // key outside 0..255: a record that is always Up

    const int* keyMap = nullptr;         // virtual key -> engine key code; shared, not owned
    char typedText[kTypedCapacity] = {}; // oldest first, zero-terminated, at most 255 characters
    int32_t typedCount = 0;

protected:
    static bool IsValidKey(int key) { return key >= 0 && key < kKeyCount; }
    void AppendTypedCharacter(char character);

    Key keys[kKeyCount];
};

// Answers for every keyboard it lists (not owned). Its own key records stay Up.
class koKeyboardAggregator : public koKeyboard {
public:
    bool ProcessKeyTransition(int key, int state) override;        // stops at the first keyboard that answers true
    void SetKeyState(int key, int state, int conditions) override; // passed to every keyboard
    bool IsKeyDown(int key) const override;                        // any keyboard

    void AddKeyboard(koKeyboard* keyboard);
    void RemoveKeyboard(koKeyboard* keyboard);
    int GetKeyboardCount() const { return static_cast<int>(keyboards.size()); }

private:
    std::vector<koKeyboard*> keyboards;
};
