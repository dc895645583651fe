// Dragging a new cable between two endpoints, the hint arrows and warning icons the story switches on, and the
// view's sounds.
#include "campaign_ui/powerline_visualization.h"

#include "app/game_application.h"
#include "app/sound_effect_player.h"
#include "campaign/generator_dlc_bridge.h"
#include "campaign/generator_dlc_channel.h"
#include "scene/static_object.h"
#include "simulation/host_channel.h"
#include "ui/tutorial_arrow.h"

#include <cmath>

namespace campaign {

namespace {

constexpr float kWarningLift = 0.01f; // above the upper row's spans, below the lower row's
constexpr float kWarningScale = 0.01f;
constexpr int32_t kWarningActive = 7;
constexpr int32_t kDragSprings = 6;

} // namespace

// Returns an endpoint within the pick radius of the mouse, or null. If several qualify, the last
// in the array wins, not the nearest.
PowerlineEndpoint* PowerlineVisualization::PickEndpoint() {
    const koMath::Vector mouse = app->GetMouseWorldPosition(1.0f);
    PowerlineEndpoint* picked = nullptr;
    for (PowerlineEndpoint& endpoint : endpoints) {
        if (endpoint.owner == nullptr) {
            continue;
        }
        const koMath::Vector world = endpoint.owner->transform.LocalToWorld(endpoint.position);
        const float dx = world.x - mouse.x;
        const float dy = world.y - mouse.y;
        // The mouse point is taken to lie in the plane z = 0, so an endpoint's height above or
        // below it counts as distance.
        const float dz = world.z;
        // Written as a negated comparison so that a NaN distance is rejected as well.
        if (!(dx * dx + dy * dy + dz * dz < kPickRadiusSquared)) {
            continue;
        }
        // During a drag only the far end of a span that waits for no answer may take the cable.
        if (dragCable != nullptr && FreeSlotJoining(dragStart, &endpoint) == nullptr) {
            continue;
        }
        picked = &endpoint;
    }
    return picked;
}

bool PowerlineVisualization::HitTest() {
    return PickEndpoint() != nullptr;
}

// Returns false only when the view is not interactive, after telling the player. A press that hits
// no endpoint still returns true.
bool PowerlineVisualization::Press() {
    const int32_t state = GetInteractionState();
    if (!InteractionStates::IsInteractive(state)) {
        if (state == 2 || state == 3 || state == 9) {
            app->NotifyGamePaused();
        } else {
            app->NotifyNoAccess();
        }
        return false;
    }
    PowerlineEndpoint* picked = PickEndpoint();
    if (picked != nullptr && dragCable == nullptr) {
        const koMath::Vector mouse = app->GetMouseWorldPosition(1.0f);
        // Must precede CreateCable, which reads the cursor's position to lay out the nodes.
        cursor.position = {mouse.x, mouse.y, 0.0f, 1.0f};
        PlayInstallSound();
        dragStart = picked;
        // Both end nodes join the system here, so the cursor end can swing freely once it is
        // dropped. While held, they are put back after each physics step.
        dragCable = CreateCable(picked->cableLength, picked, &cursor, kDragSprings, false);
    }
    return true;
}

bool PowerlineVisualization::Release(bool cancelled) {
    if (dragCable == nullptr) {
        return true;
    }
    PowerlineEndpoint* end = cancelled ? nullptr : PickEndpoint();
    // A cancelled release passes a null end, which finds no slot and so takes the same path as a
    // drop in empty space.
    PowerlineSlot* slot = FreeSlotJoining(dragStart, end);
    if (slot != nullptr) {
        dragCable->end = end;
        // The cable only waits in the slot; ReplaceSlotCable installs it when the campaign
        // answers. Until then FreeSlotJoining refuses a second cable for the same span.
        slot->pending = dragCable;
        PlayInstallSound();
        if (hostChannel != nullptr) {
            hostChannel->PendingInput().messages.Push(
                new GeneratorDlcBridge::NewCableEvent(static_cast<uint64_t>(slot->id), simulation));
        }
    } else {
        // Loose at the cursor end, the cable draws itself in and goes.
        dragCable->end = nullptr;
        PlayBreakSound();
    }
    // Only the drag ends here. The cable stays in the cables list, either pending in its slot or
    // drawing itself in.
    dragCable = nullptr;
    dragStart = nullptr;
    return true;
}

// All arrows are switched off first and then switched on per slot. Clearing them inside the slot
// loop would be wrong because the two outer endpoints belong to two slots each, and one slot would
// undo the other's hint.
void PowerlineVisualization::UpdateHints(bool immediate) {
    for (PowerlineEndpoint& endpoint : endpoints) {
        if (endpoint.hintArrow != nullptr) {
            endpoint.hintArrow->Fade.target = false;
        }
    }
    const GeneratorDlcSnapshot* snapshot = Snapshot();
    const bool hint = snapshot != nullptr && snapshot->storyFlagB;
    for (const PowerlineSlot& slot : slots) {
        // During a drag only spans that touch its start are hinted, and then only at their far
        // end.
        const bool fromHere = dragCable == nullptr || dragStart == slot.a || dragStart == slot.b;
        // An installed cable below half health also asks to be replaced.
        const bool wanting = !slot.connected || (slot.installed != nullptr && slot.installed->health < 0.5f);
        if (!fromHere || !wanting) {
            continue;
        }
        for (PowerlineEndpoint* endpoint : {slot.a, slot.b}) {
            if (endpoint != nullptr && endpoint != dragStart && endpoint->hintArrow != nullptr) {
                endpoint->hintArrow->Fade.target = hint;
            }
        }
    }
    if (immediate) {
        for (PowerlineEndpoint& endpoint : endpoints) {
            if (endpoint.hintArrow != nullptr) {
                endpoint.hintArrow->Fade.value = endpoint.hintArrow->Fade.target ? 1.0f : 0.0f;
            }
        }
    }
}

void PowerlineVisualization::UpdateWarningIcons(bool immediate) {
    const GeneratorDlcSnapshot* snapshot = Snapshot();
    const bool warn = snapshot != nullptr && snapshot->storyFlagC;
    for (int32_t i = 0; i < kSlotCount; ++i) {
        PowerlineSlot& slot = slots[i];
        StaticObject* icon = slot.warningIcon;
        if (icon == nullptr || slot.a == nullptr || slot.b == nullptr) {
            continue;
        }
        const koMath::Vector a = slot.a->owner->transform.LocalToWorld(slot.a->position);
        const koMath::Vector b = slot.b->owner->transform.LocalToWorld(slot.b->position);
        // Slots 0..2 are the upper row, so their icons shift up and the lower row's shift down.
        // The midpoint is computed in world space because the two ends may have different owners.
        const float lift = (i < 3) ? kWarningLift : -kWarningLift;
        const koMath::Vector middle{(a.x + b.x) / 2.0f, (a.y + b.y) / 2.0f + lift, (a.z + b.z) / 2.0f, 1.0f};
        icon->transform.SetPosition(transform.WorldToLocal(middle));
        if (icon->transform.scale.x != kWarningScale) {
            icon->transform.scale = {kWarningScale, kWarningScale, kWarningScale, kWarningScale};
            icon->transform.dirty = true;
        }
        icon->InteractionState = (!slot.connected && warn) ? kWarningActive : 0;
        if (immediate) {
            icon->UpdateInteractionAnimation(true);
        }
        koMath::Vector tint = app->GetColor(4);
        // Opacity is the product of pulse and active amount, so an inactive icon fades out instead
        // of vanishing.
        tint.w *= icon->GetActivePulse() * icon->ActiveAmount.value;
        icon->TintColor = tint;
        icon->TintWeight = 1.0f;
    }
}

// The record is written before the asset and player are checked, so it changes even when nothing
// can be played. The count tells two plays of the same sound apart.
void PowerlineVisualization::PlayEffect(obasic::AudioAsset* asset, const char* name, float volume) {
    lastSound.name = name;
    lastSound.volume = volume;
    ++lastSound.count;
    if (asset != nullptr && app->soundEffects != nullptr) {
        app->soundEffects->Play(asset, volume, true);
    }
}

void PowerlineVisualization::PlayInstallSound() {
    static constexpr const char* kNames[3] = {"PowerlineInstall_01", "PowerlineInstall_02", "PowerlineInstall_03"};
    // These draws come from the same generator as the cable noise and the gusts, so an added or
    // dropped draw changes everything random after it.
    const uint32_t choice = random.Next() % 3;
    PlayEffect(installSounds[choice], kNames[choice], static_cast<float>(0.2 + 0.1 * random.Uniform()));
}

void PowerlineVisualization::PlayBreakSound() {
    const uint32_t choice = random.Next() % 3;
    // OnInitialize puts the same asset in all three places, so one name fits each choice.
    PlayEffect(breakSounds[choice], "PowerlineBreak_01", static_cast<float>(0.7 + 0.1 * random.Uniform()));
}

void PowerlineVisualization::PlaySnipSound() {
    PlayEffect(snipSound, "PowerlineSnip_01", static_cast<float>(0.5 + 0.1 * random.Uniform()));
}

} // namespace campaign
