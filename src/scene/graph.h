// A small chart: a fixed-capacity ring of samples drawn in a box as a line through them or as the area under
// them, over a vertical range its owner sets. Used by the debug display and the campaign's energy graph.
// Main thread only.
#pragma once

#include "graphics/game_object.h"
#include "graphics/vec4_buffer.h"
#include "kos_math.h"

#include <cfloat>
#include <cstdint>
#include <memory>

class Graph : public GameObject {
public:
    enum Mode : int32_t { kLine = 0, kFilled = 1 };

    // Allocates n slots (freeing earlier ones), empties the ring and sets the range to 0..1. With n = 0 the
    // graph holds nothing and ignores samples.
    void Initialize(uint64_t n);
    // Appends a sample, overwriting the oldest when the ring is full; ignored before Initialize.
    void AddSample(double x);
    void Clear(); // count and start 0; the slots stay allocated
    // With no samples 0..minimumSpan; else centred on the samples, at least minimumSpan tall.
    void AutoRange(double minimumSpan);
    // lower..upper, widened to take in every sample held.
    void SetRange(double lower, double upper);
    // The world position of the sample at fraction t (0..1) of those held, where the curve draws it; (0, 0, 0, 1)
    // with no samples.
    koMath::Vector SamplePoint(double t);
    // Fills the point list from the samples held (oldest first) and returns their number.
    uint64_t BuildPoints();
    void Render() override;

    uint64_t GetCapacity() const { return capacity; }
    uint64_t GetCount() const { return count; }
    uint64_t GetStart() const { return start; }
    double GetSample(uint64_t i) const { return samples[(start + i) % capacity]; } // i < count, oldest first
    double GetMinimum() const { return yMin; }
    double GetMaximum() const { return yMax; }
    const Vec4Buffer& GetPoints() const { return points; }

    float Threshold = FLT_MAX; // filled mode: samples at or above it are drawn red
    float Shade = 1.0f;
    float GraphOpacity = 1.0f; // multiplies the colour's alpha
    float TintWeight = 0.0f;
    koMath::Vector TintColor{1.0f, 1.0f, 1.0f, 1.0f};
    int32_t GraphLayer = 32;
    float Width = 0.0f; // box size, centred on the origin
    float Height = 0.0f;
    int32_t DrawMode = kLine;

private:
    // Local point of sample value s in slot position i of the box.
    koMath::Vector PointFor(uint64_t i, double s) const;
    void DrawLine(uint64_t n);
    void DrawFilled(uint64_t n);

    std::unique_ptr<double[]> samples;
    uint64_t capacity = 0;
    uint64_t start = 0;
    uint64_t count = 0;
    Vec4Buffer points;
    double yMin = 0.0;
    double yMax = 1.0;
};
