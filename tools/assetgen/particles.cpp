// Particle models and textures. Instanced particles scale their model by the particle size, so the quad, the
// coin and the bill are about 1 unit in radius; the amount digits are drawn at 0.4 times their size, 0.0035 world
// units apart, so a figure must stay narrower than 0.00875 units: the text font's figures (up to 0.96 size units
// wide) are drawn 0.0075 units to the size unit, centred on their origin.
#include "particles.h"

#include "fonts.h"
#include "images.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace assetgen {

namespace {

constexpr int kCircleCorners = 48;
constexpr double kDigitScale = 0.0075; // model units per size unit of the text font

// A figure of the text font scaled by kDigitScale and centred on the origin (horizontally on its outline,
// vertically on half the size unit, so that all figures and the dash share one baseline).
Mesh CentredFigure(const TrueTypeFont& font, char character) {
    const Shape shape = font.GlyphShape(static_cast<uint8_t>(character), kGlyphTolerance);
    double left = std::numeric_limits<double>::max();
    double right = -left;
    for (const Contour& contour : shape) {
        for (const Point& p : contour) {
            left = std::min(left, p.x);
            right = std::max(right, p.x);
        }
    }
    return Triangulate(Transformed(shape, kDigitScale, -0.5 * (left + right) * kDigitScale, -0.5 * kDigitScale));
}

// A coin: a rim and a face with a gap between them, radius 1.
Mesh Coin() {
    Shape shape = InnerOutline({Circle(0.0, 0.0, 1.0, kCircleCorners)}, 0.16);
    shape.push_back(Circle(0.0, 0.0, 0.66, kCircleCorners));
    return Triangulate(shape);
}

// A bank note: a rounded border with a round seal in the middle, 2.4 by 1.2.
Mesh Bill() {
    Shape shape = InnerOutline({RoundedRectangle(-1.2, -0.6, 1.2, 0.6, 0.12, 4)}, 0.12);
    shape.push_back(Circle(0.0, 0.0, 0.3, kCircleCorners));
    return Triangulate(shape);
}

// Value noise in [0, 1) on an integer lattice, from a fixed integer hash (the same on every run and machine).
double LatticeValue(int x, int y) {
    uint32_t h = static_cast<uint32_t>(x) * 0x8DA6B343u ^ static_cast<uint32_t>(y) * 0xD8163841u;
    h = (h ^ (h >> 15)) * 0x2C1B3C6Du;
    h = (h ^ (h >> 12)) * 0x297A2D39u;
    h ^= h >> 15;
    return (h & 0xFFFFFFu) / 16777216.0;
}

double SmoothNoise(double x, double y) {
    const int ix = static_cast<int>(std::floor(x));
    const int iy = static_cast<int>(std::floor(y));
    const double fx = x - ix;
    const double fy = y - iy;
    const double sx = fx * fx * (3.0 - 2.0 * fx);
    const double sy = fy * fy * (3.0 - 2.0 * fy);
    const double top = LatticeValue(ix, iy) + sx * (LatticeValue(ix + 1, iy) - LatticeValue(ix, iy));
    const double bottom = LatticeValue(ix, iy + 1) + sx * (LatticeValue(ix + 1, iy + 1) - LatticeValue(ix, iy + 1));
    return top + sy * (bottom - top);
}

// A soft white puff: opaque in the middle, fading to clear at the edge, its edge roughened by two octaves of
// noise.
Image SteamPuff(int size) {
    Image image(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double u = (x + 0.5) / size * 2.0 - 1.0;
            const double v = (y + 0.5) / size * 2.0 - 1.0;
            const double noise =
                0.65 * SmoothNoise(u * 4.0 + 7.0, v * 4.0 + 3.0) + 0.35 * SmoothNoise(u * 9.0, v * 9.0);
            const double r = std::hypot(u, v) * (0.85 + 0.3 * noise);
            const double t = std::clamp(1.0 - r, 0.0, 1.0);
            const double alpha = t * t * (3.0 - 2.0 * t);
            uint8_t* pixel = image.At(x, y);
            pixel[0] = pixel[1] = pixel[2] = 255;
            pixel[3] = static_cast<uint8_t>(std::lround(alpha * 255.0));
        }
    }
    return image;
}

} // namespace

void AddParticleModels(const TrueTypeFont& textFont, AssetPack* assets, AssetPack* campaign) {
    const Mesh quad = Triangulate({RoundedRectangle(-1.0, -1.0, 1.0, 1.0, 0.0, 0)});
    assets->Add(MeshObject("ParticleQuad", quad, 0.5, {0.5, 0.5}));
    campaign->Add(MeshObject("Coin", Coin()));
    campaign->Add(MeshObject("Bill", Bill()));
    for (char digit = '0'; digit <= '9'; ++digit) {
        campaign->Add(MeshObject(std::string("TextNum") + digit, CentredFigure(textFont, digit)));
    }
    campaign->Add(MeshObject("TextNumDash", CentredFigure(textFont, '-')));
}

bool WriteParticleTextures(const std::string& directory) {
    return WritePng(directory + "/steam_particle.png", SteamPuff(128));
}

} // namespace assetgen
