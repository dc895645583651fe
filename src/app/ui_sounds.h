// The interface sound groups: button presses, clicks, hovers, page flips, money and the like, each with up to
// three variants picked at random and a cooldown so that one group plays at most once every 0.05 s. Main thread.
#pragma once

#include <array>
#include <cstdint>

namespace obasic {
class AudioAsset;
}
class SoundEffectPlayer;

struct UiSounds {
    static constexpr int32_t kGroupCount = 9;
    static constexpr int32_t kMaxVariants = 3;
    static constexpr float kCooldown = 0.05f;   // s between two sounds of one group
    static constexpr float kTimerLimit = 10.0f; // s; timers stop growing here

    // Appends a variant to group (0..8); ignored when the group is full or out of range.
    void AddVariant(int32_t group, obasic::AudioAsset* asset);
    // Once a frame: every timer below 10 s grows by dt (s).
    void Advance(float dt);
    // Plays one of the group's variants at random through player, unless the group is out of range or played
    // less than 0.05 s ago; a played group's timer restarts. True when the player started a sound.
    bool Play(int32_t group, float volume, bool usesSimulationVolume, SoundEffectPlayer& player);

    std::array<std::array<obasic::AudioAsset*, kMaxVariants>, kGroupCount> variants = {};
    std::array<int32_t, kGroupCount> counts = {};
    std::array<float, kGroupCount> timers = {}; // s since the group last played
};
