// Graph ring, ranges, points and sample positions, including graphs too small or not yet initialised.
#include "scene/graph.h"
#include "scene_test_support.h"

#include <cmath>

namespace {

using scenetest::SceneFixture;

// Gives each test graphs under the root whose box is 2 wide and 1 high around the graph's origin,
// so expected points run from -1 to 1 in x and from -0.5 to 0.5 in y.
struct GraphFixture : SceneFixture {
    Graph* MakeGraph(uint64_t capacity) {
        Graph* graph = root->AddChild<Graph>();
        graph->Initialize(capacity);
        graph->Width = 2.0f;
        graph->Height = 1.0f;
        return graph;
    }
};

TEST_F(GraphFixture, FullRingKeepsTheNewestSamples) {
    Graph* graph = MakeGraph(4);
    for (double x : {1.0, 2.0, 3.0, 4.0, 5.0}) {
        graph->AddSample(x);
    }
    EXPECT_EQ(graph->GetCount(), 4u);
    // The fifth sample overwrote slot 0, so the oldest one left is in slot 1. GetSample counts
    // from that oldest sample, not from the slot, and so reads 2, 3, 4, 5.
    EXPECT_EQ(graph->GetStart(), 1u);
    for (uint64_t i = 0; i < 4; ++i) {
        EXPECT_EQ(graph->GetSample(i), 2.0 + static_cast<double>(i));
    }
    graph->Clear();
    EXPECT_EQ(graph->GetCount(), 0u);
    graph->AddSample(9.0);
    EXPECT_EQ(graph->GetSample(0), 9.0);
}

TEST_F(GraphFixture, RangesFollowTheSamplesHeld) {
    Graph* graph = MakeGraph(8);
    graph->AutoRange(3.0);
    EXPECT_EQ(graph->GetMinimum(), 0.0);
    EXPECT_EQ(graph->GetMaximum(), 3.0);
    for (int i = 0; i < 3; ++i) {
        graph->AddSample(5.0);
    }
    // With all samples equal, the argument acts as the smallest span: 2 centred on 5 gives 4 to 6.
    graph->AutoRange(2.0);
    EXPECT_EQ(graph->GetMinimum(), 4.0);
    EXPECT_EQ(graph->GetMaximum(), 6.0);

    graph->Clear();
    graph->SetRange(-1.0, 2.0);
    EXPECT_EQ(graph->GetMinimum(), -1.0);
    for (double x : {-3.0, 0.5}) {
        graph->AddSample(x);
    }
    // The requested range is only widened by the samples held: -3 pulls the minimum down from 0,
    // while 0.5 already lies inside and leaves the maximum at 1.
    graph->SetRange(0.0, 1.0);
    EXPECT_EQ(graph->GetMinimum(), -3.0);
    EXPECT_EQ(graph->GetMaximum(), 1.0);
}

TEST_F(GraphFixture, PointsFillFromTheLeftAndClampToTheBox) {
    Graph* graph = MakeGraph(5);
    graph->AddSample(0.5);
    ASSERT_EQ(graph->BuildPoints(), 1u);
    EXPECT_FLOAT_EQ(graph->GetPoints()[0].x, -1.0f) << "one sample sits at the left edge";
    EXPECT_FLOAT_EQ(graph->GetPoints()[0].y, 0.0f);
    for (double x : {2.0, -2.0, 0.25, 1.0}) {
        graph->AddSample(x);
    }
    ASSERT_EQ(graph->BuildPoints(), 5u);
    const Vec4Buffer& p = graph->GetPoints();
    EXPECT_FLOAT_EQ(p[1].y, 0.5f) << "above the range: top edge";
    EXPECT_FLOAT_EQ(p[2].y, -0.5f) << "below the range: bottom edge";
    // In the initial range of 0 to 1, 0.25 lies a quarter below the middle of a box of height 1.
    EXPECT_FLOAT_EQ(p[3].y, -0.25f);
    EXPECT_FLOAT_EQ(p[4].x, 1.0f) << "the newest sample of a full ring is rightmost";
}

TEST_F(GraphFixture, DegenerateGraphsYieldNoDivisionByZeroOrNaN) {
    Graph* uninitialised = root->AddChild<Graph>();
    uninitialised->AddSample(1.0);
    EXPECT_EQ(uninitialised->GetCount(), 0u);
    EXPECT_EQ(uninitialised->SamplePoint(0.5).w, 1.0f);

    Graph* empty = MakeGraph(0);
    empty->AddSample(1.0);
    EXPECT_EQ(empty->GetCount(), 0u);

    // A capacity of one leaves no gap between points, so the x spacing cannot come from dividing
    // by capacity minus one.
    Graph* single = MakeGraph(1);
    single->AddSample(0.3);
    single->AddSample(0.7);
    ASSERT_EQ(single->BuildPoints(), 1u);
    EXPECT_TRUE(std::isfinite(single->GetPoints()[0].x));

    Graph* flat = MakeGraph(4);
    // Both hazards for y at once: a range without span, and a sample that is NaN.
    flat->SetRange(2.0, 2.0);
    flat->AddSample(2.0);
    flat->AddSample(NAN);
    ASSERT_EQ(flat->BuildPoints(), 2u);
    for (uint64_t i = 0; i < 2; ++i) {
        EXPECT_TRUE(std::isfinite(flat->GetPoints()[i].y)) << i;
    }
    RunFrame(1.0f / 60.0f);
}

TEST_F(GraphFixture, SamplePointLiesOnTheCurveEvenAtTheEnd) {
    Graph* graph = MakeGraph(4);
    graph->transform.SetPosition({10.0f, 20.0f, 0.0f, 1.0f});
    EXPECT_FLOAT_EQ(graph->SamplePoint(0.5).x, 0.0f) << "no samples: the origin";
    for (double x : {0.0, 0.25, 0.5, 1.0, 0.75}) {
        graph->AddSample(x); // a full ring; the first sample is overwritten
    }
    graph->BuildPoints();
    // Each t picks one held sample without blending: 0.3 gives index 1, while 1.0 and 2.0 stop at
    // the last. Negative and NaN values fall back to the oldest.
    const struct {
        double t;
        uint64_t index;
    } cases[] = {{0.0, 0}, {0.3, 1}, {0.99, 3}, {1.0, 3}, {2.0, 3}, {-1.0, 0}, {NAN, 0}};
    for (const auto& c : cases) {
        const koMath::Vector point = graph->SamplePoint(c.t);
        // The points are in the graph's own space; SamplePoint adds the graph's position.
        const koMath::Vector& curve = graph->GetPoints()[c.index];
        EXPECT_FLOAT_EQ(point.x, curve.x + 10.0f) << c.t;
        EXPECT_FLOAT_EQ(point.y, curve.y + 20.0f) << c.t;
    }
}

TEST_F(GraphFixture, ReinitialisingReplacesTheRing) {
    Graph* graph = MakeGraph(4);
    graph->AddSample(1.0);
    graph->SetRange(-5.0, 5.0);
    graph->Initialize(16);
    EXPECT_EQ(graph->GetCapacity(), 16u);
    EXPECT_EQ(graph->GetCount(), 0u);
    EXPECT_EQ(graph->GetMinimum(), 0.0);
    EXPECT_EQ(graph->GetMaximum(), 1.0);
    EXPECT_EQ(graph->GetPoints().GetCount(), 16u);
    // Twenty samples in sixteen slots leave 4 to 19, so the newest is at index 15.
    for (int i = 0; i < 20; ++i) {
        graph->AddSample(i);
    }
    EXPECT_EQ(graph->GetSample(15), 19.0);
}

} // namespace
