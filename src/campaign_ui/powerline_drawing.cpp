// Drawing the cables as smooth, frayed-when-failing strokes, and the frequency changer's rating plate, light and
// over-unity rings.
#include "campaign_ui/powerline_visualization.h"

#include "app/game_application.h"
#include "campaign/generator_dlc_channel.h"
#include "graphics/geometry_generator.h"
#include "graphics/math_helpers.h"
#include "scene/static_object.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace campaign {

namespace {

constexpr int32_t kCableLayer = 101;
constexpr int32_t kSamples = 32;
constexpr float kTangentReach = 0.33f;   // Bézier handles, fraction of the segment length
constexpr float kCableWidth = 0.00075f;  // fill width at width value 1
constexpr float kOutlineExtra = 0.0006f; // the outline pass is this much wider
constexpr float kDragOutlineWidth = 0.00135f;
constexpr int32_t kPowerlineHighlighted = 8;

struct Point {
    float x = 0.0f;
    float y = 0.0f;
};

Point operator+(Point a, Point b) {
    return {a.x + b.x, a.y + b.y};
}
Point operator-(Point a, Point b) {
    return {a.x - b.x, a.y - b.y};
}
Point operator*(float s, Point a) {
    return {s * a.x, s * a.y};
}
float Length(Point a) {
    return std::hypot(a.x, a.y);
}
// A zero vector stays zero instead of dividing by zero. RenderCable meets this when a cable folds
// straight back on itself: the two directions cancel and the curve handle shrinks onto the node.
Point Normalized(Point a) {
    const float length = Length(a);
    return length > 0.0f ? (1.0f / length) * a : Point{};
}

// Cubic curve through b0 at f = 0 and b3 at f = 1. At f = 0.5 the four weights are 1/8, 3/8, 3/8
// and 1/8.
Point Bezier(Point b0, Point b1, Point b2, Point b3, float f) {
    const float g = 1.0f - f;
    return (g * g * g) * b0 + (3.0f * g * g * f) * b1 + (3.0f * g * f * f) * b2 + (f * f * f) * b3;
}

} // namespace

// Each entry is 80% fresh random value and 20% the previous entry, which softens the jumps between
// neighbours. RenderCable reads one entry per sample, so the table needs at least kSamples
// entries.
void PowerlineVisualization::GenerateNoiseTable(float* table) {
    float v = 0.5f;
    for (int32_t i = 0; i < PowerlineCable::kNoiseSize; ++i) {
        v = 0.8f * static_cast<float>(random.Uniform()) + 0.2f * v;
        table[i] = v;
    }
}

// Each cable is drawn twice, first the wider outline and then the fill over it. At width value 1
// the outline is 0.00135 wide and the fill 0.00075, which leaves a rim of 0.0003 on either side.
// All strokes go into one shape and one draw call.
void PowerlineVisualization::Render() {
    GeometryGenerator* geometry = app->GetGeometryGenerator();
    const koMath::Vector outline = app->GetColor(1);
    const koMath::Vector fill = LerpColor(outline, app->GetColor(2), 0.85f);
    geometry->StartShape();
    for (const auto& cable : cables) {
        const float w = cable->width.value;
        RenderCable(*cable, kCableWidth * w + kOutlineExtra, outline);
        RenderCable(*cable, kCableWidth * w, fill);
    }
    // The dragged cable is also in the cables list; this second pass puts it on top of the others
    // at a fixed width.
    if (dragCable != nullptr) {
        RenderCable(*dragCable, kDragOutlineWidth, outline);
        RenderCable(*dragCable, kCableWidth, fill);
    }
    const ShapeRange shape = geometry->EndShape();
    if (shape.indexCount > 0) {
        Shaders& shaders = app->shaders;
        // The strokes are built from node positions in view space, so the view's world matrix
        // places them.
        shaders.SetObjectTransform(transform.GetWorldMatrix());
        shaders.SetBaseColor(1.0f, 1.0f, 1.0f, GetEffectiveOpacity());
        shaders.SetModeC(1.0f);
        app->DrawModel(static_cast<uint32_t>(shape.firstIndex), static_cast<uint32_t>(shape.baseVertex),
                       static_cast<uint32_t>(shape.indexCount), GetEffectiveLayer() + kCableLayer);
    }
    if (LightSprite != nullptr) {
        LightSprite->TintColor = LightColor();
    }
}

// Turns the node chain into kSamples points on a smooth curve, then strokes them with a width and
// colour that vary with the cable's health.
void PowerlineVisualization::RenderCable(const PowerlineCable& cable, float width, koMath::Vector color) {
    const int32_t n = cable.n;
    if (n < 1 || cable.nodes == nullptr) {
        return;
    }
    // The chain extended by one mirrored segment at each end, so the end tangents follow the end segments.
    std::vector<Point> p(static_cast<size_t>(n) + 3);
    for (int32_t i = 0; i <= n; ++i) {
        // Node i is stored at p[i + 1], which leaves p[0] and p[n + 2] for the mirrored points.
        // End nodes at x = 1 and x = 3 give a mirrored point at -1.
        p[i + 1] = {static_cast<float>(cable.nodes[i].positionX), static_cast<float>(cable.nodes[i].positionY)};
    }
    p[0] = 2.0f * p[1] - p[2];
    p[n + 2] = 2.0f * p[n + 1] - p[n];
    std::vector<float> lengths(static_cast<size_t>(n) + 2);
    std::vector<Point> directions(static_cast<size_t>(n) + 2);
    for (int32_t j = 0; j <= n + 1; ++j) {
        const Point d = p[j + 1] - p[j];
        // The floor keeps the division below finite when two nodes coincide.
        lengths[j] = std::max(Length(d), 1e-6f);
        directions[j] = (1.0f / lengths[j]) * d;
    }

    koMath::Vector samples[kSamples];
    for (int32_t s = 0; s < kSamples; ++s) {
        const float t = static_cast<float>(s) / (kSamples - 1);
        // u counts in springs along the chain. With n = 4 and the whole cable drawn, sample 15 has
        // t = 0.484 and u = 1.935, so it lies 93.5% of the way along segment 1. drawnFrom and
        // drawnTo limit the visible part.
        const float u = static_cast<float>(n) * ((1.0f - t) * cable.drawnFrom + t * cable.drawnTo);
        const int32_t k = std::clamp(static_cast<int32_t>(std::floor(u)), 0, n);
        const float f = u - static_cast<float>(k);
        // At the very end k equals n and there is no segment left to interpolate; directions[k +
        // 2] would be out of range. The last node itself is used.
        Point q = p[n + 1];
        if (k < n) {
            const Point b0 = p[k + 1];
            const Point b3 = p[k + 2];
            // The tangent at a node is the mean of the two adjoining directions. Both neighbouring
            // segments compute the same one, so the curve has no kink there.
            const Point t0 = Normalized(directions[k] + directions[k + 1]);
            const Point t1 = Normalized(directions[k + 1] + directions[k + 2]);
            const float reach = lengths[k + 1] * kTangentReach;
            q = Bezier(b0, b0 + reach * t0, b3 - reach * t1, b3, f);
        }
        samples[s] = {q.x, q.y, 0.0f, 1.0f};
    }

    // A failing cable is frayed (thinner in places) and blotched toward the outline colour.
    const float health = std::isfinite(cable.health) ? cable.health : 1.0f;
    // g is 1 from health 0.5 upward (even stroke) and 0 from 0.05 downward (full fraying). The
    // fourth power makes fraying set in early: health 0.275 is halfway, yet g is only 0.0625.
    const float g = std::pow(std::clamp((health - 0.05f) / 0.45f, 0.0f, 1.0f), 4.0f);
    const koMath::Vector background = app->GetColor(1);
    // At g = 0 a noise value of 0.5 gives 82.5% of the width, and a noise value of 0 gives 65%.
    auto widthAt = [&](int32_t s) { return width * ((1.0f - g) * (0.65f + 0.35f * cable.noise[s]) + g); };
    // In the outline pass color equals background, so the blotches show only in the fill.
    auto colorAt = [&](int32_t s) { return LerpColor(LerpColor(background, color, cable.noise[s]), color, g); };

    GeometryGenerator* geometry = app->GetGeometryGenerator();
    StrokeState stroke;
    stroke.firstSpan = samples;
    stroke.firstCount = kSamples;
    stroke.period = 2;
    stroke.patternFactor = 0.5f;
    stroke.width = widthAt(0);
    stroke.color = colorAt(0);
    if (geometry->BeginStroke(&stroke)) {
        for (stroke.index = 1; stroke.index < kSamples; ++stroke.index) {
            stroke.width = widthAt(stroke.index);
            stroke.color = colorAt(stroke.index);
            geometry->ContinueStroke(&stroke);
        }
    }
    constexpr float pi = std::numbers::pi_v<float>;
    // Round caps close both ends of the drawn part. They use the full width and the plain colour,
    // whatever the health.
    for (const koMath::Vector& end : {samples[0], samples[kSamples - 1]}) {
        geometry->GenerateCircle({end.x, end.y, width / 2.0f, 0.0005f, pi / 100.0f, pi / 4.0f, color});
    }
}

// The level is remembered only once the sprite has been changed, so a call made before the sprite
// exists has no lasting effect. Out-of-range levels are clamped: 7 shows plate 3.
void PowerlineVisualization::SetFrequencyChangerRating(int32_t level) {
    level = std::clamp(level, 0, 3);
    if (level == ratingLevel || RatingSprite == nullptr) {
        return;
    }
    RatingSprite->SetModel("FrequencyChangerRating_" + std::to_string(level));
    ratingLevel = level;
}

void PowerlineVisualization::SetFrequencyChangerHighlight(bool on) {
    if (FrequencyChangerSprite != nullptr) {
        FrequencyChangerSprite->InteractionState = on ? kPowerlineHighlighted : 0;
    }
}

// Without a snapshot both lights count as off. The immediate form sets target and value together,
// so a rebuilt view doesn't fade in from its old state.
void PowerlineVisualization::UpdateLight(float dt, bool immediate) {
    const GeneratorDlcSnapshot* snapshot = Snapshot();
    const float converting = (snapshot != nullptr && snapshot->converter.converting != 0) ? 1.0f : 0.0f;
    const float over = (snapshot != nullptr && snapshot->converter.overLimit != 0) ? 1.0f : 0.0f;
    if (immediate) {
        light.target = light.value = light.ClampTarget(converting);
        overLimit.target = overLimit.value = overLimit.ClampTarget(over);
        return;
    }
    light.Update(dt, converting);
    overLimit.Update(dt, over);
}

// Two cross-fades: light.value leads from idle to the steady glow, then overLimit.value leads from
// that result to the blinking colour. At overLimit 1 the blink replaces the glow entirely.
koMath::Vector PowerlineVisualization::LightColor() const {
    const koMath::Vector c1 = app->GetColor(1);
    const koMath::Vector c4 = app->GetColor(4);
    const koMath::Vector idle = LerpColor(c1, app->GetColor(2), 0.05f);
    const koMath::Vector glow = LerpColor(c1, c4, 0.75f);
    const float blink = app->GetPulse(GameApplication::kActivePulse).output.value;
    const koMath::Vector blinking = LerpColor(idle, c4, blink);
    return LerpColor(LerpColor(idle, glow, light.value), blinking, overLimit.value);
}

// Testing the first ring is enough, since OnInitialize creates the three together.
void PowerlineVisualization::UpdateOverUnityRings() {
    if (OverUnityRings[0] == nullptr) {
        return;
    }
    const GeneratorDlcSnapshot* snapshot = Snapshot();
    const double angle = snapshot != nullptr ? snapshot->generator.rotorAngle : 0.0;
    const double t = std::isfinite(angle) ? angle * 0.001 : 0.0;
    const float p = static_cast<float>(std::clamp((std::sin(16.0 * t) + 1.0) / 2.0, 0.0, 1.0));
    constexpr double turn = 2.0 * std::numbers::pi;
    const double turns[3] = {16.0 * t, 32.0 * t, 64.0 * t};
    // Each ring is a child of the one before, so scales multiply: at p = 0 the rings appear at
    // 0.8, 0.9 and about 1.0 of the circle's scale. At p = 1 all three are at 1.
    const float rest[3] = {0.8f, 1.125f, 1.1111f};
    for (int i = 0; i < 3; ++i) {
        Transform& ring = OverUnityRings[i]->transform;
        // The angle is reduced to one turn while still a double, so a large rotor angle loses no
        // precision in the cast to float.
        ring.angleZ = static_cast<float>(std::fmod(turns[i], turn));
        const float s = rest[i] * (1.0f - p) + p;
        ring.scale = {s, s, s, s};
        ring.dirty = true;
    }
}

// Falls back to the view's own origin when the sprite doesn't exist.
koMath::Vector PowerlineVisualization::GetOverUnityPosition() {
    return OverUnityCircle != nullptr ? OverUnityCircle->transform.LocalToWorld({0.0f, 0.0f, 0.0f, 1.0f})
                                      : transform.LocalToWorld({0.0f, 0.0f, 0.0f, 1.0f});
}

koMath::Vector PowerlineVisualization::GetFrequencyChangerReadoutPoint() {
    constexpr koMath::Vector kReadoutPoint{0.0070538f, 0.0390913f, 0.0f, 1.0f};
    return RightEndpointSprite != nullptr ? RightEndpointSprite->transform.LocalToWorld(kReadoutPoint)
                                          : transform.LocalToWorld({0.0f, 0.0f, 0.0f, 1.0f});
}

} // namespace campaign
