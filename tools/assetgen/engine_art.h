// The engine scene's and the interface's models, drawn as vectors into the "assets" pack. Models carry shape only:
// the scene tints each with its shade or palette colour at draw time. One thread.
#pragma once

#include "asset_pack.h"
#include "true_type_font.h"

#include <string>

namespace assetgen {

// Outline width of the engine scene's "_Lines" and outline models (m).
constexpr double kEngineLineWidth = 0.0003;

// Crank, flywheel, connecting rod, piston, valve gear, reverser and cylinder, each in its body's frame.
void AddMechanismArt(AssetPack* pack);
// Brake (lever, bracket, body, pads, retainers, hold screw, lever stop) and starter (motor, gear, symbol, lever).
void AddBrakeAndStarterArt(AssetPack* pack);
// Boiler frames, insulation, cracks, water, tank dressing, burner and flame.
void AddBoilerArt(AssetPack* pack);
// Piping, valves, whistle, water pump, filter and overflow indicator.
void AddPipingArt(AssetPack* pack);
// Gauge bodies, faces, needles, the draggable markers and the speed gauge's lettering in the text font.
void AddGaugeArt(const TrueTypeFont& font, AssetPack* pack);
// Icons, arrows, pause-button frames, logo, menu pictures and the hidden message (drawn with the text font).
void AddInterfaceArt(const TrueTypeFont& textFont, AssetPack* pack);
// "window_icon.png" in directory: the logo, white on clear; false when it cannot be written.
bool WriteWindowIcon(const std::string& directory);

} // namespace assetgen
