// Models and textures of the particles: the particle quad, the money particles (coins, bills and the floating
// amount digits) and the steam puff texture. One thread.
#pragma once

#include "asset_pack.h"
#include "true_type_font.h"

#include <string>

namespace assetgen {

// "ParticleQuad" into assets; "Coin", "Bill", "TextNum0" to "TextNum9" and "TextNumDash" (drawn from the text
// font's figures) into campaign.
void AddParticleModels(const TrueTypeFont& textFont, AssetPack* assets, AssetPack* campaign);

// "steam_particle.png" in directory (loaded by the game as the texture "Smoke"); false when it cannot be written.
bool WriteParticleTextures(const std::string& directory);

} // namespace assetgen
