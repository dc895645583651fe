// The interface's pictures, tinted by their widgets at draw time. List and notice icons fill a unit radius (the
// widgets scale them by half their row height); button icons fill half a unit (a button scales its icon by its
// height). Also the logo and its demon twin, the tutorial arrow, the campaign's menu picture, the hidden message
// and the window icon.
//
// Sections: list and notice icons | button icons | logo | menu pictures | window icon
#include "city_art.h"
#include "engine_art.h"
#include "images.h"
#include "vector_art.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace assetgen {

namespace {

// ---- List and notice icons ----

// An envelope, closed (unread) or open with its flap up (read).
Shape Letter(bool read) {
    const Shape body = {RoundedRectangle(-0.8, -0.55, 0.8, 0.45, 0.08, 3)};
    if (!read) {
        return Difference(body, Stroke({{-0.62, 0.30}, {0.0, -0.12}, {0.62, 0.30}}, 0.07));
    }
    const Shape open = Union(body, {{{-0.8, 0.45}, {0.0, 0.85}, {0.8, 0.45}}});
    return Difference(open, Union(Stroke({{-0.62, 0.36}, {0.0, -0.05}, {0.62, 0.36}}, 0.07),
                                  Stroke({{-0.62, 0.40}, {0.0, 0.70}, {0.62, 0.40}}, 0.05)));
}

// A round badge; inverted badges are solid with the sign cut out, the plain one is a ring.
Shape TaskIcon(int kind) {
    const Point o = {0.0, 0.0};
    if (kind == 0) {
        return Ring(o, 0.62, 0.80);
    }
    const Shape sign =
        kind == 1 ? Stroke({{-0.38, 0.02}, {-0.10, -0.28}, {0.40, 0.30}}, 0.11)
                  : Union(Stroke({{-0.32, -0.32}, {0.32, 0.32}}, 0.11), Stroke({{-0.32, 0.32}, {0.32, -0.32}}, 0.11));
    return Difference({Disc(o, 0.8)}, sign);
}

// A gear wheel: teeth round a ring with a bore.
Shape Cog(double radius, int teeth, double bore) {
    Shape shape = {Disc({0.0, 0.0}, radius * 0.78)};
    const Shape tooth = {Rectangle(radius * 0.70, -radius * 0.12, radius, radius * 0.12)};
    const Shape all = RotationalCopies(tooth, teeth);
    shape.insert(shape.end(), all.begin(), all.end());
    return Difference(Union(shape), {Disc({0.0, 0.0}, bore)});
}

// A spanner across a gear: the service icon.
Shape Spanner() {
    const Shape handle = {Bar({-0.55, -0.55}, {0.30, 0.30}, 0.12)};
    const Shape head =
        Difference({Disc({0.40, 0.40}, 0.30)}, {Rotated({Rectangle(-0.09, -0.09, 0.35, 0.09)}, kPi / 4.0)});
    return Union(handle, head);
}

Shape Warning() {
    const Shape triangle = Offset({{{-0.80, -0.68}, {0.80, -0.68}, {0.0, 0.78}}}, 0.04);
    return Difference(triangle, {Capsule({0.0, -0.05}, {0.0, 0.38}, 0.085), Disc({0.0, -0.36}, 0.10)});
}

// A clock face: a ring with the hands at ten past ten.
Shape Clock() {
    const Point o = {0.0, 0.0};
    return Union(Ring(o, 0.64, 0.80), {Bar(o, {0.0, 0.48}, 0.06), Bar(o, {0.34, -0.10}, 0.06), Disc(o, 0.10)});
}

// An empty coin: a ring struck through.
Shape NoFunds() {
    return Union(Ring({0.0, 0.0}, 0.62, 0.80), {Bar({-0.52, -0.52}, {0.52, 0.52}, 0.06)});
}

void AddListIcons(AssetPack* pack) {
    AddFill(pack, "IconUnreadLetter", Letter(false));
    AddFill(pack, "IconReadLetter", Letter(true));
    AddFill(pack, "IconTaskIncomplete", TaskIcon(0));
    AddFill(pack, "IconTaskCompleteInverted", TaskIcon(1));
    AddFill(pack, "IconTaskFailedInverted", TaskIcon(2));
    AddFill(pack, "IconPart", Cog(0.8, 8, 0.25));
    AddFill(pack, "IconService", Union(Difference(Cog(0.62, 8, 0.2), Spanner()), Offset(Spanner(), -0.03)));
    AddFill(pack, "IconWarning", Warning());
    // The notices' icons: a new letter, a task done or failed, a scheduled event, a refused purchase.
    AddFill(pack, "IconMail", Letter(false));
    AddFill(pack, "IconTaskComplete", TaskIcon(1));
    AddFill(pack, "IconTaskFailed", TaskIcon(2));
    AddFill(pack, "IconClock", Clock());
    AddFill(pack, "IconInsufficientFunds", NoFunds());
}

// ---- Button icons ----

// The play symbol's two halves and the pause symbol's two bars, corner by corner, for the morph between them.
Shape PauseMorph(double t) {
    const Contour from[2] = {{{-0.30, -0.36}, {0.02, -0.18}, {0.02, 0.18}, {-0.30, 0.36}},
                             {{0.02, -0.18}, {0.34, 0.0}, {0.34, 0.0}, {0.02, 0.18}}};
    const Contour to[2] = {{{-0.30, -0.36}, {-0.08, -0.36}, {-0.08, 0.36}, {-0.30, 0.36}},
                           {{0.08, -0.36}, {0.30, -0.36}, {0.30, 0.36}, {0.08, 0.36}}};
    Shape shape;
    for (int half = 0; half < 2; ++half) {
        Contour contour;
        for (std::size_t i = 0; i < from[half].size(); ++i) {
            contour.push_back({from[half][i].x + (to[half][i].x - from[half][i].x) * t,
                               from[half][i].y + (to[half][i].y - from[half][i].y) * t});
        }
        shape.push_back(contour);
    }
    return shape;
}

void AddButtonIcons(AssetPack* pack) {
    const char* frames[4] = {"PlayButton", "PauseButtonLerpFrame1", "PauseButtonLerpFrame2", "PauseButton"};
    for (int frame = 0; frame < 4; ++frame) {
        AddFill(pack, frames[frame], PauseMorph(frame / 3.0));
    }
    const Shape chevron = Stroke({{-0.30, -0.12}, {0.0, 0.18}, {0.30, -0.12}}, 0.07);
    AddFill(pack, "UpArrow", chevron);
    AddFill(pack, "DownArrow", Scaled(chevron, 1.0, -1.0));
    // The tutorial arrow points down at its target: tip at the origin, shaft above it.
    AddFill(
        pack, "TutorialArrow",
        Union({{{0.0, 0.0}, {0.55, 0.60}, {0.20, 0.60}, {0.20, 1.40}, {-0.20, 1.40}, {-0.20, 0.60}, {-0.55, 0.60}}}));
}

// ---- Logo ----

constexpr double kLogoRadius = 0.005; // m, inside the logo button's 0.01 square

// The logo: a cog round a V.
Shape Logo() {
    const Shape v = {{{-0.0026, 0.0022},
                      {-0.0015, 0.0022},
                      {0.0, -0.0010},
                      {0.0015, 0.0022},
                      {0.0026, 0.0022},
                      {0.0005, -0.0024},
                      {-0.0005, -0.0024}}};
    return Union(Difference(Cog(kLogoRadius, 12, kLogoRadius * 0.62), v), Offset(v, -0.00005));
}

// The demon's logo: the same cog with horns and a pointed tail.
Shape LogoEvil() {
    Shape horns;
    for (const double side : {-1.0, 1.0}) {
        horns.push_back({{side * 0.0022, 0.0036}, {side * 0.0046, 0.0078}, {side * 0.0034, 0.0036}});
    }
    horns.push_back({{0.0034, -0.0034},
                     {0.0062, -0.0060},
                     {0.0070, -0.0046},
                     {0.0060, -0.0066},
                     {0.0044, -0.0064},
                     {0.0030, -0.0040}});
    return Union(Logo(), horns);
}

// ---- Menu pictures ----

// A lattice transmission tower standing on the origin, 0.05 high, its two cross-arms reaching out over the
// points where the power line's insulators hang the cables.
Shape TransmissionTower() {
    Shape bars;
    constexpr double kHeight = 0.050;
    constexpr double kInsulator = 0.0032; // from an arm down to its cable's eye
    const auto half = [&](double y) { return 0.0085 * (1.0 - y / kHeight) + 0.0014; };
    bars.push_back(Bar({-half(0.0), 0.0}, {-half(kHeight), kHeight}, 0.0004));
    bars.push_back(Bar({half(0.0), 0.0}, {half(kHeight), kHeight}, 0.0004));
    constexpr int kBays = 8;
    for (int i = 0; i < kBays; ++i) {
        const double y0 = kHeight * i / kBays;
        const double y1 = kHeight * (i + 1) / kBays;
        bars.push_back(Bar({-half(y0), y0}, {half(y1), y1}, 0.00022));
        bars.push_back(Bar({half(y0), y0}, {-half(y1), y1}, 0.00022));
        bars.push_back(Bar({-half(y1), y1}, {half(y1), y1}, 0.00022));
    }
    for (const double eye : {kTowerUpperArmY, kTowerLowerArmY}) {
        const double y = eye + kInsulator;
        bars.push_back(Bar({-kTowerArmX - 0.0008, y}, {kTowerArmX + 0.0008, y}, 0.0004));
        for (const double side : {-1.0, 1.0}) {
            bars.push_back(Bar({side * half(y - 0.0045), y - 0.0045}, {side * kTowerArmX, y}, 0.00022));
        }
    }
    bars.push_back({{-half(kHeight), kHeight}, {half(kHeight), kHeight}, {0.0, kHeight + 0.003}});
    return Union(bars);
}

// ---- Window icon ----

// The logo rasterised white on clear, size pixels square, four samples a pixel.
Image LogoImage(int size) {
    const Shape logo = Union(Logo());
    Image image(size, size);
    const double scale = 2.1 * kLogoRadius / size;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            int covered = 0;
            for (int s = 0; s < 4; ++s) {
                const Point p = {((x + 0.25 + 0.5 * (s % 2)) - 0.5 * size) * scale,
                                 (0.5 * size - (y + 0.25 + 0.5 * (s / 2))) * scale};
                covered += Contains(logo, p) ? 1 : 0;
            }
            uint8_t* pixel = image.At(x, y);
            pixel[0] = pixel[1] = pixel[2] = 255;
            pixel[3] = static_cast<uint8_t>(covered * 255 / 4);
        }
    }
    return image;
}

} // namespace

void AddInterfaceArt(const TrueTypeFont& textFont, AssetPack* pack) {
    AddListIcons(pack);
    AddButtonIcons(pack);
    AddFill(pack, "Logo", Logo());
    AddFill(pack, "LogoEvil", LogoEvil());
    AddFill(pack, "TransmissionTower", TransmissionTower());
    // The hidden message, centred on its sprites' origins.
    const char* messages[2][2] = {{"Text_1", "YOU FOUND IT"}, {"Text_2", "KEEP LOOKING"}};
    for (const auto& message : messages) {
        double width = 0.0;
        const Shape text = TextShape(textFont, message[1], 0.01, &width);
        AddFill(pack, message[0], Moved(text, -0.5 * width, -0.005));
    }
}

bool WriteWindowIcon(const std::string& directory) {
    return WritePng(directory + "/window_icon.png", LogoImage(64));
}

} // namespace assetgen
