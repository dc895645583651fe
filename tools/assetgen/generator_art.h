// The generator drivetrain's models: the generator with its rotor coils and their blurs, the pulleys, the
// transmission case with the gear sticks' gate patterns and knob, the generator's speed gauge and the test bench's
// wiring. Drawn as vectors in metres, each about its own pivot, at the sizes the drivetrain runs at (the belt
// pulleys' radii are the generator model's). Models carry shape only: the scene tints them. One thread.
#pragma once

#include "asset_pack.h"
#include "true_type_font.h"

namespace assetgen {

// Pulley radii of the belt drive (m): the crankshaft's pulley and the transmission's and generator's.
constexpr double kBigPulleyRadius = 0.0175;
constexpr double kSmallPulleyRadius = 0.0085;

// "GeneratorHousing" (+ "Outline"), "Coils", "CoilsBlur", "CoilsBlurInner", the big and small pulleys with their
// outlines and "WireSandbox".
void AddGeneratorMachineArt(AssetPack* pack);
// "TransmissionCase", "ShifterPatternBorder", "ShifterPattern", "ShifterSplitterPattern" (gear numbers in the
// font), "GearStickBall" and "GearStickOutline".
void AddTransmissionArt(const TrueTypeFont& font, AssetPack* pack);
// "GeneratorSpeedGaugeFace" (0 to 1200 rpm, lettered in the font) and "GeneratorSpeedGaugeNeedle".
void AddGeneratorGaugeArt(const TrueTypeFont& font, AssetPack* pack);

} // namespace assetgen
