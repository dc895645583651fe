// The city view's sky and frame, in metres at the sizes the view draws them: the sun (drawn at half scale on a
// 0.03 m arm), the crescent moon, three clouds, a rain streak and a snowflake (drawn at size 1), the town's
// name sign with its drop shadow, and the postcard frame's corner (the top-left one; the view turns it for the
// other corners).
#include "city_art.h"
#include "vector_art.h"

#include <cmath>
#include <numbers>
#include <string>

namespace assetgen {

namespace {

Shape Sun() {
    Shape sun = {Disc({0.0, 0.0}, 0.0062)};
    constexpr int kRays = 12;
    for (int i = 0; i < kRays; ++i) {
        const double a = 2.0 * kPi * i / kRays;
        const double s = 0.0011;
        const Point tip = {0.0118 * std::cos(a), 0.0118 * std::sin(a)};
        const Point l = {0.0078 * std::cos(a) - s * std::sin(a), 0.0078 * std::sin(a) + s * std::cos(a)};
        const Point r = {0.0078 * std::cos(a) + s * std::sin(a), 0.0078 * std::sin(a) - s * std::cos(a)};
        sun.push_back({l, r, tip});
    }
    return sun;
}

// A crescent waxing to the right.
Shape Moon() {
    return Difference({Disc({0.0, 0.0}, 0.0065)}, {Disc({-0.0034, 0.0012}, 0.0058)});
}

// A cloud: puffs on a flat bottom, centred on the origin; puffs are (x, radius) along the base line.
Shape Cloud(std::initializer_list<Point> puffs, double width) {
    const double base = -0.002;
    Shape cloud = {RoundedRectangle(-0.5 * width, base, 0.5 * width, base + 0.003, 0.0015, 4)};
    for (const Point& puff : puffs) {
        cloud.push_back(Disc({puff.x, base + puff.y}, puff.y));
    }
    return Union(cloud);
}

// A streak of rain, slanting the way the drops fall (ten parts down to one sideways).
Shape Raindrop() {
    const Point tail = {0.00012, 0.0012};
    return {Capsule({0.0, 0.0}, tail, 0.00011)};
}

// A six-armed flake.
Shape Snowflake() {
    Shape arms;
    for (int i = 0; i < 3; ++i) {
        const double a = kPi * i / 3.0 + kPi / 6.0;
        arms.push_back(
            Bar({-0.0005 * std::cos(a), -0.0005 * std::sin(a)}, {0.0005 * std::cos(a), 0.0005 * std::sin(a)}, 0.0001));
    }
    arms.push_back(Disc({0.0, 0.0}, 0.00022, 12));
    return Union(arms);
}

// The town's name in capitals about 0.068 m wide, centred on the origin: inside the town's postcard (0.079 m) with
// a margin on either side.
Shape SignLetters(const TrueTypeFont& font) {
    constexpr double kHeight = 0.008; // font size: capitals come out about 0.0057 high
    double width = 0.0;
    const Shape letters = TextShape(font, "COGSBURY", kHeight, &width);
    return Moved(letters, -0.5 * width, -0.36 * kHeight);
}

// The photo corner: a triangle across the corner with a stitched line inside it; the corner is the origin, the
// picture lies towards +x and -y.
Shape PostcardCorner() {
    constexpr double kLeg = 0.0075;
    const Shape corner = {{{0.0, 0.0}, {0.0, -kLeg}, {kLeg, 0.0}}};
    const Shape stitch = Difference({{{0.0006, -0.0006}, {0.0006, -0.0052}, {0.0052, -0.0006}}},
                                    {{{0.0010, -0.0010}, {0.0010, -0.0043}, {0.0043, -0.0010}}});
    return Difference(corner, stitch);
}

} // namespace

void AddCitySkyArt(const TrueTypeFont& font, AssetPack* pack) {
    AddFill(pack, "Sun", Sun());
    AddFill(pack, "MoonLight", Moon());
    AddFill(pack, "Cloud_01", Cloud({{-0.006, 0.003}, {-0.001, 0.0048}, {0.0045, 0.0036}, {0.0085, 0.002}}, 0.022));
    AddFill(pack, "Cloud_02",
            Cloud({{-0.0095, 0.0024}, {-0.005, 0.004}, {0.0005, 0.0055}, {0.006, 0.0042}, {0.0105, 0.0025}}, 0.028));
    AddFill(pack, "Cloud_03", Cloud({{-0.0035, 0.0035}, {0.0015, 0.0042}, {0.0055, 0.0024}}, 0.017));
    AddFill(pack, "Raindrop", Raindrop());
    AddFill(pack, "Snowflake", Snowflake());
    const Shape letters = SignLetters(font);
    AddFill(pack, "CogsburySign", letters);
    // The shadow falls down and to the right of the letters and is a little bolder.
    AddFill(pack, "CogsburySignShadow", Moved(Offset(letters, 0.00025), 0.0005, -0.0006));
    AddFill(pack, "PostcardFrame", PostcardCorner());
}

} // namespace assetgen
