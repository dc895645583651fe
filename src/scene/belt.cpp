// Belt phase and drawing.
#include "scene/belt.h"

#include "app/game_application.h"
#include "graphics/geometry_generator.h"
#include "graphics/shaders.h"
#include "scene/static_object.h"

#include <algorithm>
#include <cmath>

namespace {

// Sets the two circles alone. Length can measure with that, but Render must still fill in points,
// pattern, phase and width.
BeltDescription Pulleys(const Belt& belt) {
    BeltDescription d{};
    d.x1 = belt.FirstCentre.x;
    d.y1 = belt.FirstCentre.y;
    d.x2 = belt.SecondCentre.x;
    d.y2 = belt.SecondCentre.y;
    d.radius1 = belt.FirstRadius;
    d.radius2 = belt.SecondRadius;
    return d;
}

} // namespace

float Belt::Length() const {
    const float length = GeometryGenerator::BeltLength(Pulleys(*this));
    return std::isfinite(length) ? std::clamp(length, 0.0f, kMaxLength) : 0.0f;
}

uint64_t Belt::Advance() {
    if (!std::isfinite(PendingAdvance)) {
        PendingAdvance = 0.0;
    }
    if (!std::isfinite(Phase)) {
        Phase = 0.0;
    }
    const double length = Length();
    // Negated comparisons, so that a NaN spacing also stops here, before the division.
    if (!(length > 0.0) || !(PointSpacing > 0.0f)) {
        return 0;
    }
    // Rounded up here, then cut on return to a multiple of 4 plus one: 1.00125 m at 0.0005 m gives
    // 2003, then 2001 points.
    const auto rawCount = static_cast<uint64_t>(std::ceil(length / PointSpacing));
    // The inner remainder refits the old phase to the present length; the outer one wraps the sum
    // to within half a length either way. On a 1 m belt, 0.4 plus 0.3 becomes -0.3.
    Phase = std::remainder(std::remainder(Phase, length) + PendingAdvance, length);
    PendingAdvance = 0.0;
    return rawCount / 4 * 4 + 1;
}

void Belt::Render() {
    const uint64_t count = Advance();
    GeometryGenerator* geometry = app->GetGeometryGenerator();
    Shaders* shaders = &app->shaders;
    if (count == 0) {
        return;
    }
    BeltDescription d = Pulleys(*this);
    d.pointCount = count;
    // 4k + 1 points leave 4k intervals, which a period of 4 divides evenly.
    d.patternPeriod = 4;
    d.phase = static_cast<float>(Phase);
    const struct {
        float width, factor, tooth;
        koMath::Vector color;
        int32_t layer;
    } passes[2] = {{0.001f, 0.5f, 1.0f, ShadeColor(app, Shade), BeltLayer + 1},
                   {0.0015f, 0.75f, 0.6f, app->GetColor(1), BeltLayer}};
    shaders->SetObjectTransform(transform.GetWorldMatrix());
    for (const auto& pass : passes) {
        d.width = pass.width;
        d.patternFactor = pass.factor;
        d.toothFraction = pass.tooth;
        geometry->StartShape();
        geometry->GenerateBelt(d);
        const ShapeRange shape = geometry->EndShape();
        shaders->SetBaseColor(pass.color.x, pass.color.y, pass.color.z, pass.color.w * BeltOpacity);
        app->DrawModel(shape.firstIndex, shape.baseVertex, shape.indexCount, pass.layer);
    }
}
