/*
 * Computes the linear colours of the town view from hour, season, weather, story effects, dark
 * mode and map fade. Initialize has to fill the gradients before Compute samples them. Compute
 * picks the season's colours for four times of day, veils them by overcast, blends them by the
 * hour, tints them and fades them towards the palette; the ground and the lower band are then
 * derived from the finished sky. MulColor and ClampedSmootherStep also serve the town view's
 * drawing and its sound.
 */
#include "campaign_ui/city_sky.h"

#include <algorithm>
#include <cmath>

#include "graphics/geometry_math.h"
#include "graphics/math_helpers.h"
#include "kos_color.h"

namespace campaign {
namespace {

// sRGB (top, horizon) per season 0..3, for morning, midday, evening and night.
constexpr uint32_t kPalettes[4][4][2] = {
    {{0x3A98D2, 0xDF9E99}, {0x82AEDA, 0xFFB3BB}, {0x507AAB, 0xD8C2E5}, {0xAABAFF, 0xE8BCD1}},
    {{0x36A2FF, 0xA6CDF3}, {0xACE0FF, 0xE4BD9B}, {0x3C94E9, 0xD3CDE6}, {0x6F91D1, 0xB1C9FF}},
    {{0xBD7BB1, 0xE7CAA4}, {0xCAB3B9, 0xF87E6A}, {0xAF94E9, 0xD3B2A2}, {0x84528E, 0xC5B29B}},
    {{0x333A79, 0x5E4D6F}, {0x6A61A5, 0x334C79}, {0x333A79, 0x5E4D6F}, {0x333A58, 0x574573}},
};

const koMath::Vector kBlack{0.0f, 0.0f, 0.0f, 1.0f};

koMath::Vector Grey(float g) {
    return {g, g, g, 1.0f};
}
// Scale and Add treat alpha like the other channels, so a weighted sum of opaque colours stays
// opaque only if the weights add up to 1.
koMath::Vector Scale(koMath::Vector a, float s) {
    return {a.x * s, a.y * s, a.z * s, a.w * s};
}
koMath::Vector Add(koMath::Vector a, koMath::Vector b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
// a (1 - t) + b t, every channel.
koMath::Vector Mix(koMath::Vector a, koMath::Vector b, float t) {
    return Add(Scale(a, 1.0f - t), Scale(b, t));
}

// A five-stop gradient over 0..2 from the night, morning, midday and evening colours, back to night.
// stops: morning, midday, evening, night.
koMath::Vector SampleDay(const std::array<koMath::Vector, 4>& stops, float t) {
    // Night stands at both ends, so the day closes without a jump.
    const std::array<koMath::Vector, 5> ring = {stops[3], stops[0], stops[1], stops[2], stops[3]};
    // Stretches 0..2 to 0..4, one unit per pair of stops: t = 1.25 gives 2.5, halfway from midday
    // to evening. NaN counts as night.
    const float x = std::clamp(std::isnan(t) ? 0.0f : t, 0.0f, 2.0f) * 2.0f;
    // At t = 2 x is 4; capping k at 3 gives the last pair with fraction 1 instead of reading past
    // the ring.
    const int32_t k = std::min(static_cast<int32_t>(x), 3);
    return LerpColor(ring[static_cast<size_t>(k)], ring[static_cast<size_t>(k + 1)], x - static_cast<float>(k));
}

} // namespace

koMath::Vector MulColor(koMath::Vector a, koMath::Vector b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w};
}

float ClampedSmootherStep(float x) {
    // Written as a negated test so that NaN also gives 0.
    if (!(x > 0.0f)) {
        return 0.0f;
    }
    return SmootherStep(std::min(x, 1.0f));
}

// Climbs from 0 to 1 between 3:00 and 12:00, holds until 14:00 and reaches 2 at 24:00. In
// SampleDay both 0 and 2 are night, so midnight is seamless; 7:30 gives 0.5, the pure morning
// colour.
float SkyTimeIndex(float hour) {
    return ClampedSmootherStep((hour - 3.0f) / 9.0f) + ClampedSmootherStep((hour - 14.0f) / 10.0f);
}

void CitySky::Initialize() {
    for (int32_t p = 0; p < 4; ++p) {
        for (int32_t which = 0; which < 2; ++which) {
            ColorGradient& g = gradients[static_cast<size_t>(p)][static_cast<size_t>(which)];
            g.Resize(0.0f, 4.0f, 5);
            for (int32_t s = 0; s < 5; ++s) {
                // The fifth stop repeats season 0, so a season between 3 and 4 blends back to the
                // start of the year.
                g[static_cast<uint64_t>(s)] = koColor::SrgbHexToLinear(kPalettes[p][s % 4][which], 1.0f);
            }
        }
    }
}

// which is 0 for the sky's top and 1 for the horizon; palette follows the order morning, midday,
// evening, night.
koMath::Vector CitySky::Sample(int32_t palette, int32_t which, float season) const {
    return gradients[static_cast<size_t>(palette)][static_cast<size_t>(which)].Sample(season);
}

CityColors CitySky::Compute(const CitySkyInputs& in) const {
    const koMath::Vector bloodRed = koColor::SrgbiToLinear(206, 0, 0, 255);
    const koMath::Vector warmLight = koColor::SrgbiToLinear(248, 192, 119, 255);
    const koMath::Vector amber = koColor::SrgbiToLinear(255, 176, 7, 255);
    const koMath::Vector olive = koColor::SrgbiToLinear(129, 160, 66, 255);
    const koMath::Vector grey = koColor::SrgbiToLinear(156, 150, 135, 255);
    const koMath::Vector nightBlue = koColor::SrgbiToLinear(0, 20, 28, 255);

    CityColors c;
    c.dark = ClampedSmootherStep(in.darkMode);
    c.light = 1.0f - c.dark;
    // Falls from 1 in light mode to 0.86 at full dark mode.
    c.dim = Grey(c.light + 0.86f * c.dark);
    // The strongest cause wins instead of adding up: cloud 0.5 and device 1 give 0.75. With inputs
    // up to 1 at least a tenth of the season's colour survives.
    c.overcast = std::max({0.9f * in.cloudLevel, 0.75f * in.deviceLevel, 0.9f * in.summerBlend});
    const float clear = 1.0f - c.overcast;

    std::array<koMath::Vector, 4> tops;
    std::array<koMath::Vector, 4> horizons;
    for (int32_t p = 0; p < 4; ++p) {
        // Night is veiled with dark blue, since the daytime grey would brighten it.
        const koMath::Vector veil = p == kNight ? nightBlue : grey;
        tops[static_cast<size_t>(p)] = Add(Scale(Sample(p, 0, in.season), clear), Scale(veil, c.overcast));
        horizons[static_cast<size_t>(p)] = Add(Scale(Sample(p, 1, in.season), clear), Scale(veil, c.overcast));
    }
    const float t = SkyTimeIndex(in.hour);
    const koMath::Vector skyGradient = SampleDay(tops, t);
    const koMath::Vector horizonGradient = SampleDay(horizons, t);
    const koMath::Vector brightness = SampleDay({Grey(0.9f), Grey(0.8f), Grey(0.9f), Grey(1.0f)}, t);

    const float dayRise = ClampedSmootherStep((in.hour - 3.0f) / 9.0f);
    const float dayFall = ClampedSmootherStep((in.hour - 14.0f) / 10.0f);
    // 1 at midnight and 0 from 12:00 to 14:00.
    const float n = 1.0f - (dayRise - dayFall);
    const float n3 = n * n * n;
    // The cube keeps the tint near 0.8 for most of the day and lets it drop to 0.25 only deep in
    // the night: n = 0.5 still gives about 0.73.
    const float heatTint = (0.8f * (1.0f - n3) + 0.25f * n3) * in.summerBlend;
    const float deviceTint = 0.8f * in.deviceLevel;
    const float glow = in.compoundGlow;
    const float map = in.mapFade;

    // Later tints cover earlier ones, so red lies over amber and amber over olive. The horizon
    // below gets no amber glow.
    const koMath::Vector skyStory = Mix(Mix(Mix(skyGradient, olive, deviceTint), amber, glow), bloodRed, heatTint);
    // At map 1 the top, the horizon and both lower band colours become palette1, which leaves a
    // flat background.
    c.skyTop = Add(Scale(in.palette1, map), Scale(skyStory, 1.0f - map));
    const koMath::Vector horizonStory =
        Mix(Mix(horizonGradient, MulColor(Grey(0.2f), olive), deviceTint), warmLight, heatTint);
    c.horizon = Add(Scale(in.palette1, map), Scale(horizonStory, 1.0f - map));

    // The ground takes its colours from c.horizon and c.skyTop, so those must be finished first.
    const koMath::Vector horizonDark = LerpColor(c.horizon, kBlack, 0.9f);
    const koMath::Vector farClosed = LerpColor(LerpColor(c.horizon, c.skyTop, 0.5f), kBlack, 0.2f);
    const koMath::Vector nearOpen = LerpColor(in.palette2, in.palette1, 0.6f);
    const koMath::Vector farOpen = LerpColor(in.palette2, in.palette1, 0.9f);
    const koMath::Vector g0 = LerpColor(horizonDark, nearOpen, map);
    const koMath::Vector g1 = LerpColor(farClosed, farOpen, map);
    c.groundNear = g0;
    // Dark mode changes the ground only as far as the map is shown: at map 0 both shares are g0.
    // At map 1 and full dark mode the near ground is grey 0.8 and the far ground 0.2.
    const koMath::Vector nearGround =
        Add(Scale(g0, c.light), Scale(Add(Scale(Grey(0.8f), map), Scale(g0, 1.0f - map)), c.dark));
    const koMath::Vector farGround =
        Add(Scale(g1, c.light), Scale(Add(Scale(Grey(0.2f), map), Scale(g1, 1.0f - map)), c.dark));

    // The lower bound of 1 avoids division by zero on a grid of one row.
    const float rows = static_cast<float>(std::max(in.gridSize - 1, 1));
    for (int32_t i = 0; i < CityColors::kRows; ++i) {
        // The exponent keeps the near colour longer: with 11 rows, row 5 is 0.35 of the way to the
        // far colour, not 0.5. Rows beyond the grid's size are held at the far colour.
        const float f = std::pow(std::clamp(static_cast<float>(i) / rows, 0.0f, 1.0f), 1.5f);
        c.ground[static_cast<size_t>(i)] = LerpColor(nearGround, farGround, f);
        // Light is warm, with blue at three quarters, and weakest at midday, where brightness is
        // 0.8.
        c.rowLight[static_cast<size_t>(i)] = MulColor(koMath::Vector{1.0f, 1.0f, 0.75f, 1.0f}, brightness);
    }

    c.lowerBandTop =
        Add(Scale(in.palette1, map), Scale(LerpColor(LerpColor(g0, c.horizon, 0.1f), kBlack, 0.6f), 1.0f - map));
    c.lowerBandBottom = Add(Scale(in.palette1, map), Scale(LerpColor(g0, kBlack, 0.6f), 1.0f - map));
    // The weight of palette1 runs from 0.3 in light mode to 1 in full dark mode.
    c.frameCorner = LerpColor(in.palette2, in.palette1, 0.3f * c.light + c.dark);
    return c;
}

} // namespace campaign
