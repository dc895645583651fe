// The generator picture's sprites and their speed-dependent fade.
#include "campaign_ui/generator_visualization.h"

#include "scene/onion_skin.h"
#include "scene/static_object.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kBlurStartRpm = 20.0; // coils crisp up to here
constexpr double kBlurRangeRpm = 50.0; // fully blurred this far above the start
constexpr float kBodyShade = 0.85f;
constexpr float kCoilShade = 0.65f;
constexpr int32_t kHighlighted = 8;
constexpr double kTurn = 2.0 * std::numbers::pi;

// How far the coils have turned into a blur at this speed, 0..1.
double BlurAmount(double rpm) {
    if (!std::isfinite(rpm)) {
        return 0.0;
    }
    return std::clamp((rpm - kBlurStartRpm) / kBlurRangeRpm, 0.0, 1.0);
}

} // namespace

void GeneratorVisualization::OnInitialize() {
    Housing = AddStaticObject(this, {"GeneratorHousing", kBodyShade, 5});
    // The pulley: a see-through wheel over the coils, so the turning coils show when the pointer rests on it.
    Pulley = Housing->AddChild<OnionSkin>();
    StaticObject* wheel = AddStaticObject(Pulley, {"SmallPulleyWheel", kBodyShade, 64});
    AddStaticObject(wheel, {"SmallPulleyWheelOutline", 0.0f, 65});
    Pulley->Overlay = wheel;
    AddStaticObject(Housing, {"GeneratorHousingOutline", 0.0f, 6});
    Coils = AddStaticObject(Pulley, {"Coils", kCoilShade, 4});
    CoilsBlur = AddStaticObject(Housing, {"CoilsBlur", kCoilShade, 3});
    CoilsBlurInner = AddStaticObject(Housing, {"CoilsBlurInner", kCoilShade, 3});
}

void GeneratorVisualization::Update(float) {
    if (Pulley == nullptr) {
        return;
    }
    // Reduced by a full turn (keeping the sign) so that the float transform stays precise at any unwrapped angle.
    SetRotation(&Pulley->transform, std::isfinite(RotorAngle) ? std::fmod(RotorAngle, kTurn) : 0.0);
    const double blur = BlurAmount(Speed);
    Coils->Opacity = static_cast<float>(1.0 - 0.75 * blur);
    CoilsBlur->Opacity = static_cast<float>(0.25 * blur);
    CoilsBlurInner->Opacity = CoilsBlur->Opacity;
}

void GeneratorVisualization::SetHighlight(bool on) {
    if (Coils != nullptr) {
        Coils->InteractionState = on ? kHighlighted : 0;
    }
}
