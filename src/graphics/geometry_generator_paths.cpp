// The shape tessellator's paths: strokes with mitred joins, bands filled down to a baseline, and coil springs.
// Main thread only.
#include "graphics/geometry_generator.h"

#include "graphics/geometry_math.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

namespace {

const koMath::Vector kUnitX = {1.0f, 0.0f, 0.0f, 0.0f};

// Point k over both spans.
const koMath::Vector& PointAt(const koMath::Vector* first, int32_t firstCount, const koMath::Vector* second,
                              int32_t k) {
    return (k < firstCount) ? first[k] : second[k - firstCount];
}

koMath::Vector LeftNormal(koMath::Vector direction) {
    return {-direction.y, direction.x, 0.0f, 0.0f};
}

} // namespace

void GeometryGenerator::PutPoint(koMath::Vector p, const koMath::Vector& color) {
    PutVertex(p.x, p.y, p.z, p.w, 0.0f, 0.0f, color);
}

bool GeometryGenerator::CanStep(int32_t n, int32_t k) const {
    return n >= 2 && k >= 0 && k < n && vertexCount + 2 <= vertexCapacity && indexCount + 6 <= indexCapacity;
}

void GeometryGenerator::PutTriangle(int32_t a, int32_t b, int32_t c) {
    PutIndex(a);
    PutIndex(b);
    PutIndex(c);
}

// ---------------------------------------------------------------------------------------------------------------
// Strokes
// ---------------------------------------------------------------------------------------------------------------

// Each point gets a pair of vertices across the path, w/2 to the left along the joint normal and the right half
// width to the right; consecutive pairs are joined by two triangles. The joint normal is the perpendicular of the
// bisector of the two segment directions, without a miter-length correction, so sharp corners get thinner. A
// repeated point keeps the previous direction and a reversal uses the new segment's own normal, so neither
// divides by zero.
// The quad between two pairs, split along left - new right: both triangles wind counter-clockwise like every
// other shape, so back-face culling keeps them, and together they cover the quad without overlap.
void GeometryGenerator::JoinPairs(int32_t left, int32_t right, int32_t newLeft, int32_t newRight) {
    PutTriangle(left, right, newRight);
    PutTriangle(left, newRight, newLeft);
}

bool GeometryGenerator::BeginStroke(StrokeState* s) {
    const int64_t n = int64_t{s->firstCount} + s->secondCount;
    if (n < 2) {
        return true;
    }
    const int64_t m = s->closed ? n : n + 1;
    if (2 * m > kMaxShapeVertices || !BeginPrimitive(static_cast<int32_t>(2 * m), static_cast<int32_t>(6 * m - 6))) {
        return false;
    }
    const koMath::Vector& p0 = PointAt(s->firstSpan, s->firstCount, s->secondSpan, 0);
    const koMath::Vector& p1 = PointAt(s->firstSpan, s->firstCount, s->secondSpan, 1);
    s->previousDirection = Normalize2(p1 - p0, kUnitX);
    s->previousNormal = LeftNormal(s->previousDirection);
    if (s->closed) {
        s->left = -2;
        s->right = -1;
        return true;
    }
    const koMath::Vector offset = (s->width / 2) * s->previousNormal;
    const koMath::Vector a = p0 + offset;
    const koMath::Vector b = p0 - offset;
    PutPoint(a, s->color);
    PutPoint(b, s->color);
    s->left = 0;
    s->right = 1;
    return true;
}

bool GeometryGenerator::ContinueStroke(StrokeState* s) {
    const int32_t n = s->firstCount + s->secondCount;
    const int32_t k = s->index;
    if (!CanStep(n, k)) {
        return true;
    }
    const bool patterned = s->pattern && s->period > 0 && k % s->period == 0;
    const float leftHalf = s->width / 2;
    const float rightHalf = patterned ? s->patternFactor * leftHalf : leftHalf;
    const koMath::Vector& point = PointAt(s->firstSpan, s->firstCount, s->secondSpan, k);
    auto emitPair = [&](koMath::Vector normal) {
        const koMath::Vector a = point + leftHalf * normal;
        const koMath::Vector b = point - rightHalf * normal;
        PutPoint(a, s->color);
        PutPoint(b, s->color);
    };
    const int32_t newLeft = s->right + 1;
    const int32_t newRight = s->right + 2;
    if (k == n - 1) {
        if (s->closed) {
            // The last point repeats the first: join the last pair to the first one.
            JoinPairs(s->left, s->right, 0, 1);
        } else {
            emitPair(s->previousNormal);
            JoinPairs(s->left, s->right, newLeft, newRight);
        }
        return true;
    }
    const koMath::Vector& next = PointAt(s->firstSpan, s->firstCount, s->secondSpan, k + 1);
    const koMath::Vector d = Normalize2(next - point, s->previousDirection);
    const koMath::Vector normal = LeftNormal(Normalize2(d + s->previousDirection, d));
    emitPair(normal);
    if (!(s->closed && k == 0)) {
        JoinPairs(s->left, s->right, newLeft, newRight);
    }
    s->left = newLeft;
    s->right = newRight;
    s->previousDirection = d;
    s->previousNormal = normal;
    return true;
}

bool GeometryGenerator::StrokeWhole(StrokeState* s) {
    if (!BeginStroke(s)) {
        return false;
    }
    for (s->index = 0; s->index < s->firstCount + s->secondCount; ++s->index) {
        ContinueStroke(s);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Filled bands
// ---------------------------------------------------------------------------------------------------------------

bool GeometryGenerator::BeginFill(FillState* s) {
    const int64_t n = int64_t{s->firstCount} + s->secondCount;
    if (n < 2) {
        return true;
    }
    if (2 * n + 2 > kMaxShapeVertices ||
        !BeginPrimitive(static_cast<int32_t>(2 * n + 2), static_cast<int32_t>(6 * n))) {
        return false;
    }
    const koMath::Vector& p0 = PointAt(s->firstSpan, s->firstCount, s->secondSpan, 0);
    PutPoint(p0, s->color);
    PutVertex(p0.x, s->baselineY, 0.0f, 1.0f, 0.0f, 0.0f, s->color);
    s->left = 0;
    s->right = 1;
    return true;
}

bool GeometryGenerator::ContinueFill(FillState* s) {
    const int32_t n = s->firstCount + s->secondCount;
    const int32_t k = s->index;
    if (!CanStep(n, k)) {
        return true;
    }
    const koMath::Vector& p = PointAt(s->firstSpan, s->firstCount, s->secondSpan, k);
    PutPoint(p, s->color);
    PutVertex(p.x, s->baselineY, 0.0f, 1.0f, 0.0f, 0.0f, s->color);
    const int32_t newLeft = s->right + 1;
    const int32_t newRight = s->right + 2;
    if (k != 0) {
        PutTriangle(s->left, s->right, newLeft);
        PutTriangle(s->right, newRight, newLeft);
    }
    if (k != n - 1) {
        s->left = newLeft;
        s->right = newRight;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Springs
// ---------------------------------------------------------------------------------------------------------------

// Coils alternate between the back (parallelograms leaning one way, with small trapezoid caps below) and the
// front (leaning the other way, caps above), each with a thin highlight; end plates close both ends.
// c: pitch of a half coil; d: lean; h, g: the x of the first coil and cap; f: the narrowed cap width.
bool GeometryGenerator::GenerateSpring(const SpringDescription& d) {
    constexpr float kT = 0.00028f; // highlight and cap height
    constexpr float kW = 0.00084f; // wire width
    constexpr float kH = 0.00014f; // cap offset beyond the radius
    const int32_t n = d.coilCount;
    const float length = d.length;
    const float radius = d.radius;
    if (n < 0 || !(radius > 0.0f)) {
        return true; // no coils to draw; a radius of 0 would make the cap width infinite
    }
    const float c = length / static_cast<float>(2 * int64_t{n} + 1);
    const float lean = c / 2;
    const float h = (c + kT) / 2 - (length + kT) / 2;
    const float g = -kT - (length + kT) / 2;
    const float f = kW - 2 * kT * lean / radius;
    auto x = [&](int32_t halfCoils) { return static_cast<float>(halfCoils) * c; };
    for (int32_t i = 0; i <= n; ++i) {
        if (!GenerateParallelogram({x(2 * i) + h, 0.0f, 2 * radius, lean, kW, d.backColor}) ||
            !GenerateTrapezoid({g + x(2 * i) + kW / 2, -(radius + kH), 0.0f, kT, f, kW, d.backColor})) {
            return false;
        }
    }
    for (int32_t i = 0; i <= n; ++i) {
        if (!GenerateParallelogram({x(2 * i) + h, 0.0f, 2 * radius, lean, kT, d.frontColor})) {
            return false;
        }
    }
    for (int32_t i = 0; i <= n; ++i) {
        if ((i < n && !GenerateParallelogram({x(2 * i + 1) + h, 0.0f, 2 * radius, -lean, kW, d.backColor})) ||
            !GenerateTrapezoid({g + x(2 * i + 1) + kW / 2, radius + kH, 0.0f, kT, kW, f, d.backColor})) {
            return false;
        }
    }
    for (int32_t i = 0; i < n; ++i) {
        if (!GenerateParallelogram({x(2 * i + 1) + h, 0.0f, 2 * radius, -lean, kT, d.frontColor})) {
            return false;
        }
    }
    const float half = length / 2;
    const struct {
        const koMath::Vector& color;
        float width, x, y0, y1;
    } plates[] = {{d.backColor, kW, -half, -radius, radius + kT},
                  {d.backColor, kW, half, -radius - kT, radius},
                  {d.frontColor, kT, -half, -radius, radius},
                  {d.frontColor, kT, half, -radius, radius}};
    for (const auto& p : plates) {
        if (!GenerateLine({p.color, p.color, p.color, p.x, p.y0, p.x, p.y1, 0.0f, p.width, 1, false})) {
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Polylines
// ---------------------------------------------------------------------------------------------------------------

// Control points: the first segment P0, P0 + r d0, P1 - r d0, P1; every interior segment adds Pi + r di, the
// midpoint, Pi+1 - r di, Pi+1; the last adds Pi + r di, Pi+1 - r di, Pi+1. Taken three at a time (sharing ends)
// they are quadratic pieces: straight runs, and at every inner corner a fillet from r before the corner to r
// after it with the corner as its control point. Each piece is raised to a cubic and the curve is sampled evenly
// in its parameter, then stroked.
bool GeometryGenerator::GeneratePolyline(const PolylineDescription& d) {
    const int32_t m = d.pointCount - 1; // segments
    if (m < 1 || d.points == nullptr) {
        return true;
    }
    const int64_t samples = (m == 1) ? 2 : std::max<int64_t>(d.sampleCount, 2);
    // The stroke's own reservation, checked before the scratch grows to the sample count.
    if (2 * (samples + 1) > std::min<int64_t>(int64_t{vertexCapacity} - vertexCount, kMaxShapeVertices) ||
        6 * samples > int64_t{indexCapacity} - indexCount) {
        return false;
    }
    pathPoints.Resize(0.0f, 1.0f, static_cast<uint64_t>(samples));
    koMath::Vector* out = pathPoints.GetSamples();
    if (m == 1) {
        out[0] = d.points[0];
        out[1] = d.points[1];
    } else {
        const float r = d.cornerRadius;
        directions.resize(static_cast<std::size_t>(m));
        for (int32_t i = 0; i < m; ++i) {
            const koMath::Vector delta = d.points[i + 1] - d.points[i];
            const float length = std::max(std::sqrt(delta.x * delta.x + delta.y * delta.y), 0.000001f);
            directions[i] = (1.0f / length) * delta;
        }
        controls.clear();
        controls.push_back(d.points[0]);
        for (int32_t i = 0; i < m; ++i) {
            const koMath::Vector& a = d.points[i];
            const koMath::Vector& b = d.points[i + 1];
            controls.push_back(a + r * directions[i]);
            if (i > 0 && i < m - 1) {
                controls.push_back(0.5f * (a + b));
            }
            controls.push_back(b - r * directions[i]);
            controls.push_back(b);
        }
        const int32_t pieces = 2 * m - 1;
        cubics.resize(static_cast<std::size_t>(4 * pieces));
        for (int32_t j = 0; j < pieces; ++j) {
            const koMath::Vector& a = controls[2 * j];
            const koMath::Vector& c = controls[2 * j + 1];
            const koMath::Vector& b = controls[2 * j + 2];
            cubics[4 * j] = a;
            cubics[4 * j + 1] = 0.3334f * a + 0.6666f * c;
            cubics[4 * j + 2] = 0.6666f * c + 0.3334f * b;
            cubics[4 * j + 3] = b;
        }
        out[0] = d.points[0];
        out[samples - 1] = d.points[m];
        for (int64_t j = 1; j < samples - 1; ++j) {
            const double q = static_cast<double>(j) / static_cast<double>(samples - 1) * pieces;
            const auto piece = static_cast<int32_t>(q);
            if (piece >= pieces) {
                out[j] = cubics[4 * pieces - 1];
                continue;
            }
            const auto t = static_cast<float>(q - piece);
            const float u = 1.0f - t;
            const koMath::Vector* p = &cubics[4 * piece];
            out[j] = (u * u * u) * p[0] + (3 * u * u * t) * p[1] + (3 * u * t * t) * p[2] + (t * t * t) * p[3];
        }
    }
    StrokeState stroke;
    stroke.firstSpan = out;
    stroke.firstCount = static_cast<int32_t>(samples);
    stroke.color = d.color;
    stroke.width = d.width;
    return StrokeWhole(&stroke);
}

// ---------------------------------------------------------------------------------------------------------------
// Belts
// ---------------------------------------------------------------------------------------------------------------

namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
constexpr float kHalfPi = 0.5f * std::numbers::pi_v<float>;
constexpr int32_t kBeltRunPoints = 64; // points per straight run and per pulley arc
constexpr int32_t kBeltPathPoints = 4 * kBeltRunPoints + 1;

// The two outer tangents of the pulleys: phi is the direction from C1 to C2, beta the tilt the radius difference
// gives the tangents (asin((r2 - r1) / D)). The first tangent runs T1 -> T2, the second U2 -> U1; a and b are the
// pulley angles (point = centre + radius (cos, sin)) at which they touch.
struct BeltTangents {
    koMath::Vector c1, c2, t1, t2, u1, u2;
    float alpha, gamma, a, b;
};

BeltTangents ComputeBeltTangents(const BeltDescription& d) {
    BeltTangents t;
    t.c1 = {d.x1, d.y1, 0.0f, 1.0f};
    t.c2 = {d.x2, d.y2, 0.0f, 1.0f};
    const float phi = std::atan2(d.y2 - d.y1, d.x2 - d.x1);
    const float distance = std::hypot(d.x2 - d.x1, d.y2 - d.y1);
    const float dr = d.radius2 - d.radius1;
    // Overlapping or concentric pulleys have no outer tangents; the tilt saturates instead of becoming NaN.
    const float ratio = (distance > 0.0f) ? std::clamp(dr / distance, -1.0f, 1.0f)
                                          : ((dr > 0.0f) ? 1.0f : ((dr < 0.0f) ? -1.0f : 0.0f));
    const float beta = std::asin(ratio);
    t.alpha = -phi - beta;
    t.gamma = beta - phi;
    const koMath::Vector sa = {std::sin(t.alpha), std::cos(t.alpha), 0.0f, 0.0f};
    const koMath::Vector sg = {std::sin(t.gamma), std::cos(t.gamma), 0.0f, 0.0f};
    t.t1 = t.c1 + d.radius1 * sa;
    t.t2 = t.c2 + d.radius2 * sa;
    t.u2 = t.c2 - d.radius2 * sg;
    t.u1 = t.c1 - d.radius1 * sg;
    t.a = kHalfPi - t.alpha;
    t.b = kHalfPi - t.gamma + std::numbers::pi_v<float>;
    return t;
}

float Distance2(koMath::Vector a, koMath::Vector b) {
    return std::hypot(b.x - a.x, b.y - a.y);
}

} // namespace

float GeometryGenerator::BeltLength(const BeltDescription& d) {
    const BeltTangents t = ComputeBeltTangents(d);
    const float b = std::fmod(t.b, kTwoPi);
    const float c = std::fmod(kHalfPi - t.alpha, kTwoPi);
    const float dd = std::fmod(kHalfPi - t.alpha + kTwoPi, kTwoPi);
    const float wrap1 = (b < dd) ? b - dd + kTwoPi : b - dd;
    const float wrap2 = (b > c) ? c - b + kTwoPi : c - b;
    return Distance2(t.t1, t.t2) + Distance2(t.u2, t.u1) + d.radius1 * wrap1 + d.radius2 * wrap2;
}

// The centre line (two straight runs and two arcs, 257 points) is measured once; the belt's points are spaced
// evenly along it from the phase, every period-th point and the one after its predecessor pulled together by
// (1 - tooth fraction) of the spacing, and stroked as a closed, patterned path.
bool GeometryGenerator::GenerateBelt(const BeltDescription& d) {
    if (d.pointCount < 2) {
        return true;
    }
    const uint64_t p = d.pointCount;
    if (p > static_cast<uint64_t>(kMaxShapeVertices / 2) ||
        int64_t{vertexCount} + 2 * static_cast<int64_t>(p) > vertexCapacity ||
        int64_t{indexCount} + 6 * static_cast<int64_t>(p) - 6 > indexCapacity) {
        return false;
    }
    const BeltTangents t = ComputeBeltTangents(d);
    beltPath.Resize(0.0f, 1.0f, kBeltPathPoints);
    koMath::Vector* path = beltPath.GetSamples();
    auto onPulley = [](koMath::Vector centre, float radius, float angle) {
        return centre + radius * koMath::Vector{std::cos(angle), std::sin(angle), 0.0f, 0.0f};
    };
    for (int32_t i = 0; i < kBeltRunPoints; ++i) {
        const float f = static_cast<float>(i) / kBeltRunPoints;
        path[i] = t.t1 + f * (t.t2 - t.t1);
        path[kBeltRunPoints + i] = onPulley(t.c2, d.radius2, t.a + kTwoPi - (t.a + kTwoPi - t.b) * f);
        path[2 * kBeltRunPoints + i] = t.u2 + f * (t.u1 - t.u2);
        path[3 * kBeltRunPoints + i] = onPulley(t.c1, d.radius1, t.b + (t.a - t.b) * f);
    }
    path[4 * kBeltRunPoints] = t.t1;
    if (beltLengths.GetCount() != kBeltPathPoints && !beltLengths.Allocate(kBeltPathPoints)) {
        return false;
    }
    beltLengths[0] = 0.0f;
    for (int32_t k = 1; k < kBeltPathPoints; ++k) {
        beltLengths[k] = beltLengths[k - 1] + Distance2(path[k - 1], path[k]);
    }
    const float length = beltLengths[kBeltPathPoints - 1];
    if (!(length > 0.0f) || !std::isfinite(length)) {
        return true; // pulleys of no size: nothing to draw
    }
    const float spacing = length / static_cast<float>(p - 1);
    const float shift = (1.0f - d.toothFraction) * spacing;
    pathPoints.Resize(0.0f, 1.0f, p);
    koMath::Vector* points = pathPoints.GetSamples();
    int64_t hint = 0;
    for (uint64_t i = 0; i < p; ++i) {
        float delta = 0.0f;
        if (d.patternPeriod > 0) {
            const int64_t r = static_cast<int64_t>(i % static_cast<uint64_t>(d.patternPeriod));
            delta = (r == d.patternPeriod - 1) ? shift : ((r == 1) ? -shift : 0.0f);
        }
        float x = std::fmod(static_cast<float>(i) * spacing + d.phase + delta, length);
        if (x < 0.0f) {
            x += length;
        }
        points[i] = beltPath.Sample(beltLengths.FindNormalized(x, hint, &hint));
    }
    StrokeState stroke;
    stroke.firstSpan = points;
    stroke.firstCount = static_cast<int32_t>(p);
    stroke.closed = true;
    stroke.pattern = true;
    stroke.period = static_cast<int32_t>(std::clamp<int64_t>(d.patternPeriod, 0, INT32_MAX));
    stroke.patternFactor = d.patternFactor;
    stroke.width = d.width;
    return StrokeWhole(&stroke);
}
