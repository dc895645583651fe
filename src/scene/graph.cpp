// Graph ring, ranges and drawing.
#include "scene/graph.h"

#include "app/game_application.h"
#include "graphics/geometry_generator.h"
#include "graphics/math_helpers.h"
#include "graphics/shaders.h"
#include "scene/static_object.h"

#include <algorithm>
#include <cmath>

// Keeps the newest samples in a ring and draws them as a line or a filled area. AddSample writes
// to the ring, and everything else reads it oldest first through GetSample. Render rebuilds the
// point list from the ring on each call, using the current range and box size. Adding a sample
// does not touch the range, so the owner has to call AutoRange or SetRange again to take new
// values in; until then, values outside it are drawn at the box's edge.
void Graph::Initialize(uint64_t n) {
    samples = n > 0 ? std::make_unique<double[]>(n) : nullptr;
    capacity = n;
    start = 0;
    count = 0;
    points.Resize(0.0f, 1.0f, n);
    for (uint64_t i = 0; i < n; ++i) {
        points[i] = {};
    }
    yMin = 0.0;
    yMax = 1.0;
}

void Graph::AddSample(double x) {
    // Also keeps the modulo below from dividing by zero.
    if (capacity == 0) {
        return;
    }
    // In a full ring this index lands on the oldest slot. With capacity 3, start 0 and count 3 it
    // overwrites slot 0; start then moves to 1 and count returns to 3.
    samples[(start + count) % capacity] = x;
    if (++count > capacity) {
        count = capacity;
        start = (start + 1) % capacity;
    }
}

void Graph::Clear() {
    count = 0;
    start = 0;
}

void Graph::AutoRange(double minimumSpan) {
    if (count == 0) {
        yMin = 0.0;
        yMax = minimumSpan;
        return;
    }
    double lo = GetSample(0);
    double hi = lo;
    for (uint64_t i = 1; i < count; ++i) {
        lo = std::min(lo, GetSample(i));
        hi = std::max(hi, GetSample(i));
    }
    const double mid = (lo + hi) / 2.0;
    // Samples 4 and 6 with a minimum span of 10 give mid 5 and half 5, so the range becomes 0..10.
    const double half = std::max(minimumSpan, hi - lo) / 2.0;
    yMin = mid - half;
    yMax = mid + half;
}

void Graph::SetRange(double lower, double upper) {
    // Starts from the given bounds each time, so widening caused by samples since overwritten does
    // not persist.
    yMin = lower;
    yMax = upper;
    for (uint64_t i = 0; i < count; ++i) {
        yMin = std::min(yMin, GetSample(i));
        yMax = std::max(yMax, GetSample(i));
    }
}

// A zero (or non-finite) span puts every sample on the box's middle line; a non-finite sample on the bottom.
koMath::Vector Graph::PointFor(uint64_t i, double s) const {
    // Dividing by the capacity, not the count, keeps the horizontal scale fixed: a partly filled
    // ring covers only the left of the box and grows to the right. A capacity of 1 would divide by
    // zero, hence the 0.
    const double f = capacity > 1 ? static_cast<double>(i) / static_cast<double>(capacity - 1) : 0.0;
    const double span = yMax - yMin;
    double y = 0.5;
    if (span > 0.0 && std::isfinite(span)) {
        y = std::isfinite(s) ? (std::clamp(s, yMin, yMax) - yMin) / span : 0.0;
    }
    return {static_cast<float>(f * Width - Width / 2.0), static_cast<float>(y * Height - Height / 2.0), 0.0f, 1.0f};
}

koMath::Vector Graph::SamplePoint(double t) {
    if (count == 0) {
        return {0.0f, 0.0f, 0.0f, 1.0f};
    }
    const double u = std::isfinite(t) ? std::clamp(t, 0.0, 1.0) : 0.0;
    // At t = 1 the floor equals count, one past the last sample, so it is held to count - 1. With
    // 4 samples, t = 0.5 picks index 2 and t = 1 index 3.
    const uint64_t i = std::min(static_cast<uint64_t>(std::floor(static_cast<double>(count) * u)), count - 1);
    return transform.LocalToWorld(PointFor(i, GetSample(i)));
}

uint64_t Graph::BuildPoints() {
    for (uint64_t i = 0; i < count; ++i) {
        points[i] = PointFor(i, GetSample(i));
    }
    return count;
}

void Graph::DrawLine(uint64_t n) {
    GeometryGenerator* geometry = app->GetGeometryGenerator();
    StrokeState stroke;
    // The stroke reads the point list directly, so BuildPoints must have filled the first n
    // entries.
    stroke.firstSpan = points.GetSamples();
    stroke.firstCount = static_cast<int32_t>(n);
    stroke.width = 0.0005f;
    stroke.color = {1.0f, 1.0f, 1.0f, 0.0f};
    if (!geometry->BeginStroke(&stroke)) {
        return;
    }
    // Changed only after BeginStroke, so the oldest point keeps alpha 0 and the later ones are
    // opaque.
    stroke.color = {1.0f, 1.0f, 1.0f, 1.0f};
    for (stroke.index = 1; stroke.index < stroke.firstCount; ++stroke.index) {
        geometry->ContinueStroke(&stroke);
    }
}

void Graph::DrawFilled(uint64_t n) {
    GeometryGenerator* geometry = app->GetGeometryGenerator();
    auto colorOf = [this](uint64_t i) {
        // Point i was built from sample i, so the same index finds its value. A NaN fails the
        // comparison and is drawn red.
        return Threshold > GetSample(i) ? koMath::Vector{1.0f, 1.0f, 1.0f, 1.0f}
                                        : koMath::Vector{1.0f, 0.0f, 0.0f, 1.0f};
    };
    FillState fill;
    fill.firstSpan = points.GetSamples();
    fill.firstCount = static_cast<int32_t>(n);
    fill.baselineY = -Height / 2.0f;
    fill.color = colorOf(0);
    if (!geometry->BeginFill(&fill)) {
        return;
    }
    for (fill.index = 1; fill.index < fill.firstCount; ++fill.index) {
        fill.color = colorOf(static_cast<uint64_t>(fill.index));
        geometry->ContinueFill(&fill);
    }
}

// Only the samples held are drawn, so slots not yet (or no longer) written never reach the path.
void Graph::Render() {
    // Caps the points to fit the generator's vertex limit; as they run oldest first, the newest
    // are the ones left out.
    const uint64_t n = std::min<uint64_t>(BuildPoints(), GeometryGenerator::kMaxShapeVertices / 2 - 1);
    GeometryGenerator* geometry = app->GetGeometryGenerator();
    Shaders* shaders = &app->shaders;
    // One point makes neither a line nor an area; returning before StartShape leaves no shape
    // open.
    if (n < 2) {
        return;
    }
    geometry->StartShape();
    if (DrawMode == kFilled) {
        DrawFilled(n);
    } else {
        DrawLine(n);
    }
    const ShapeRange shape = geometry->EndShape();

    koMath::Vector color = LerpColor(ShadeColor(app, Shade), TintColor, TintWeight);
    shaders->SetObjectTransform(transform.GetWorldMatrix());
    shaders->SetBaseColor(color.x, color.y, color.z, color.w * GraphOpacity);
    if (DrawMode != kFilled) {
        const koMath::Vector clip =
            transform.LocalToWorldBounds({-Width / 2.0f, -0.75f * Height, Width / 2.0f, 0.75f * Height});
        // The inner rectangle is narrower by 5% of the width at the left and right only; its
        // height matches the outer one.
        const float inset = 0.05f * (clip.z - clip.x);
        shaders->SetClipRect(clip.x, clip.z, clip.y, clip.w);
        shaders->SetInnerClipRect(clip.x + inset, clip.z - inset, clip.y, clip.w);
    }
    app->DrawModel(shape.firstIndex, shape.baseVertex, shape.indexCount, GraphLayer);
}
