// A player's hand on a gear stick in the whole game: one call per frame grabs the ball with the pointer, pulls the
// stick back to the neutral slot, slides it to the gear's column, pushes it to the end of the gate and a little past
// it, as a hasty hand does, and lets go once the stick has seated. A careful hand (no overshoot) stops the pointer
// at the slot's end and lets go once the knob has come to rest there, seated or not. The pointer travels through SDL's
// event queue (player_input.h), so the moves reach the stick through the real mouse dispatch. Main thread.
#pragma once

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "../app/player_input.h"
#include "generator/gear_shift.h"

struct GearStickHand {
    // Frame `frame` (0 on the first call) of a shift of `stick` into `gear`; true on the frame the button is let go.
    bool Shift(GameApplication* app, GearShift* stick, int gear, int frame);

    float grabX = 0.0f; // m, where the ball was grabbed in the stick's frame
    float grabY = 0.0f;
    float overshoot = 0.002f; // m past the gate's end the pointer goes
    double lastY = 0.0;       // m, the knob's height in the previous frame
};

inline bool GearStickHand::Shift(GameApplication* app, GearShift* stick, int gear, int frame) {
    constexpr int kMoves = 8; // pointer moves per leg: a frame each
    const bool splitter = stick->patternType == GearShift::kSplitter;
    const float w = static_cast<float>(stick->patternWidth);
    const float h = static_cast<float>(stick->patternHeight);
    const float gateX = splitter ? static_cast<float>((gear - 1) / 2) * w - 0.5f * w
                                 : static_cast<float>((gear - 1) / 2) * 0.5f * w - 0.5f * w;
    const float gateY = (gear % 2 == 1 ? 1.0f : -1.0f) * (0.5f * h + overshoot);
    if (frame == 0) {
        grabX = static_cast<float>(stick->stick.positionX);
        grabY = static_cast<float>(stick->stick.positionY);
        player::MoveTo(app, stick, grabX, grabY);
        return false;
    }
    if (frame == 1) {
        player::PushButton(true);
        return false;
    }
    const int leg = (frame - 2) / kMoves;
    const float f = static_cast<float>((frame - 2) % kMoves + 1) / kMoves;
    if (leg == 0) {
        player::MoveTo(app, stick, grabX, grabY * (1.0f - f));
    } else if (leg == 1) {
        player::MoveTo(app, stick, grabX + f * (gateX - grabX), 0.0f);
    } else if (leg == 2) {
        player::MoveTo(app, stick, gateX, f * gateY);
    } else {
        const bool resting = std::abs(stick->stick.positionY - lastY) < 1e-7;
        const bool done = overshoot > 0.0f ? stick->GetGear() == gear && stick->GetEngagement() > 0.98 : resting;
        if (done) {
            player::PushButton(false);
            return true;
        }
    }
    lastY = stick->stick.positionY;
    return false;
}

// A step of `player` (a ScriptedPlayer) that shifts the stick `stick()` finds into `gear` with a fresh hand that
// pushes `overshoot` past the gate's end.
template <class Player>
void AddShift(Player& player, const std::string& name, std::function<GearShift*()> stick, int gear,
              float overshoot = GearStickHand{}.overshoot) {
    auto hand = std::make_shared<GearStickHand>();
    hand->overshoot = overshoot;
    player.Add(name, [&player, stick, gear, hand] { return hand->Shift(player.app, stick(), gear, player.frame); });
}
