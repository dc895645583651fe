// The onion skin's hotspot and overlay fade.
#include "scene/onion_skin.h"

#include "ui/button.h"

namespace {

constexpr int32_t kDefaultCursor = 2; // the cursor shown when nothing is hovered

} // namespace

void OnionSkin::OnInitialize() {
    Hotspot = AddChild<Button>();
    Hotspot->HitShape = Button::kRing;
    Hotspot->OuterRadius = kDefaultHitRadius;
    Hotspot->InnerRadius = 0.0f;
    Hotspot->HoverCursor = kDefaultCursor;
    Hotspot->PressCursor = kDefaultCursor;
}

void OnionSkin::Process(float) {
    if (Overlay != nullptr) {
        Overlay->Opacity = 1.0f - 0.2f * Hotspot->HoverAmount.value;
    }
}

void OnionSkin::SetHitRadius(float radius) {
    Hotspot->OuterRadius = radius;
}
