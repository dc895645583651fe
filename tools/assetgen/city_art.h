// The campaign's pictures around the town: the city view's sky (sun, moon, clouds, rain and snow), its town sign
// and postcard frame, the special events' effects, the power line's hardware and the frequency changer, and the
// campaign's icons (difficulty logos, part icons, the padlock). Drawn as vectors into the campaign pack; models
// carry shape only, the views tint them. One thread.
#pragma once

#include "asset_pack.h"
#include "true_type_font.h"

namespace assetgen {

// "Sun", "MoonLight", "Cloud_01" to "Cloud_03", "Raindrop", "Snowflake" (metres, as the city view places them),
// "CogsburySign" with "CogsburySignShadow" (lettered in the font), and "PostcardFrame" (the top-left corner).
void AddCitySkyArt(const TrueTypeFont& font, AssetPack* pack);
// In plot cells, on a building's base (into the buildings pack, whose RAM copy the city view draws from): "Spotlight",
// "CounterattackBeam", "ExperimentEffect", "NewYearsBallStructure", "NewYearsBall" and "NewYearsBallLights".
void AddCityEventArt(AssetPack* pack);
// "PowerlineEndpoint", "PowerlineEndpointRight", "PowerlineEndpointOutline", "PowerlineConnectionPoints" (+
// "Outline"), "FrequencyChanger", "FrequencyChangerRating_0" to "_3" (lettered in the font),
// "FrequencyChangerLight", "OverUnityCircle", "OverUnityRing0" to "2" and "FrequencyChangerLimitNeedle".
void AddPowerlineArt(const TrueTypeFont& font, AssetPack* pack);
// "LogoRelaxDifficulty", "LogoEasyDifficulty", "LogoNormalDifficulty", "LogoHardDifficulty", the part icons
// "<base><level>" of the marketplace and the "Padlock".
void AddCampaignIcons(AssetPack* pack);

// Where the power line's cables meet a transmission tower, in the tower's frame (m): the arms' ends, upper and
// lower.
constexpr double kTowerArmX = 0.0142279;
constexpr double kTowerUpperArmY = 0.0433077;
constexpr double kTowerLowerArmY = 0.030088;

} // namespace assetgen
