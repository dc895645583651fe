// Interface sound groups (main thread).
#include "app/ui_sounds.h"

#include <cstdlib>

#include "app/sound_effect_player.h"

// Fills each group's slots in order and plays a random one, while Advance ages the per-group
// timers that Play checks and resets.
void UiSounds::AddVariant(int32_t group, obasic::AudioAsset* asset) {
    if (group < 0 || group >= kGroupCount || counts[group] >= kMaxVariants) {
        return;
    }
    variants[group][counts[group]] = asset;
    counts[group] += 1;
}

void UiSounds::Advance(float dt) {
    for (float& timer : timers) {
        if (timer < kTimerLimit) {
            timer += dt;
        }
    }
}

bool UiSounds::Play(int32_t group, float volume, bool usesSimulationVolume, SoundEffectPlayer& player) {
    if (group < 0 || group >= kGroupCount || timers[group] < kCooldown) {
        return false;
    }
    // An empty group counts as one variant so that the remainder never divides by zero; slot 0,
    // null by default, is then picked.
    const int32_t count = counts[group] > 0 ? counts[group] : 1;
    obasic::AudioAsset* asset = variants[group][std::rand() % count];
    timers[group] = 0.0f;
    return player.Play(asset, volume, usesSimulationVolume);
}
