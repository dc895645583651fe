// The F4 debug display: what each graph plots of the host's pacing records, the panel layout, and the F4 toggle
// while paused.
#include "app/debug_display.h"

#include "app/game_application.h"
#include "kos_key_codes.h"
#include "kos_keyboard.h"
#include "scene/graph.h"
#include "simulation/simulation_host.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Pins what the debug display shows of the host's pacing records. The first test calls
// PlottedValue alone, for the one graph whose value is computed from two positions and the
// latency. The others build a DebugDisplay inside a GameApplication: records pushed into the host
// channel's ring are drained by Process into the graphs, Update lays the graphs out in the panel,
// and UpdateObjects carries the F4 key to the display.
TEST(DebugDisplay, AudioLeadIsAFractionOfTheLatency) {
    const struct {
        double play;
        double write;
        double latency;
        // A write position behind the play position has wrapped round, so 44100 is added first:
        // 100 - 982 + 44100 = 43218 samples, 0.98 s, which is 4.9 latencies of 0.2 s.
        double expected;
    } cases[] = {
        {100, 982, 0.2, 882.0 / 44100.0 / 0.2},
        {982, 100, 0.2, (100.0 - 982.0 + 44100.0) / 44100.0 / 0.2},
        {500, 500, 0.2, 0.0},
        {100, 982, 0.0, 0.0}, // no latency to divide by
    };
    for (const auto& c : cases) {
        PacingRecord record;
        record.audioPlayPosition = c.play;
        record.audioWritePosition = c.write;
        EXPECT_NEAR(DebugDisplay::PlottedValue(7, record, c.latency), c.expected, 1e-12) << c.play << " " << c.write;
    }
    // Filling the record by position also pins the field order: the sixth value is the play
    // position and the seventh the write position. 882 samples are 0.02 s, a tenth of the latency.
    EXPECT_NEAR(DebugDisplay::PlottedValue(7, {0, 0, 0, 0, 0, 100, 982, 0}, 0.2), 0.1, 1e-12);
    EXPECT_NEAR(DebugDisplay::PlottedValue(7, {0, 0, 0, 0, 0, 982, 100, 0}, 0.2), 4.9, 1e-12);
}

struct DebugDisplayFixture : ::testing::Test {
    void SetUp() override {
        app.settings = std::make_unique<Settings>();
        app.engine.keyboard = &keyboard;
        display = new DebugDisplay();
        app.AddObject(display);
        display->Initialize(&app);
        display->SetSource(&host);
        app.ActivatePendingObjects();
    }
    // Members are destroyed in reverse order of declaration, so the keyboard goes before the
    // application; clearing the pointer keeps the application from holding a dead one.
    void TearDown() override { app.engine.keyboard = nullptr; }

    void PressF4() {
        keyboard.SetKeyState(koKey::kF4, koKeyState::Pressed, koKeyCondition::None);
        app.UpdateObjects(1.0f / 60.0f);
        keyboard.SetKeyState(koKey::kF4, koKeyState::Released, koKeyCondition::None);
        keyboard.UpdateKeyStates();
    }

    GameApplication app;
    SimulationHost host;
    koKeyboard keyboard;
    DebugDisplay* display = nullptr;
};

TEST_F(DebugDisplayFixture, EveryWaitingRecordBecomesOneSampleOfEachGraph) {
    PacingRecordRing& ring = host.GetChannel().InterpolatedOutput().pacing;
    for (int i = 0; i < 3; ++i) {
        // Only the first and fifth values change, to 1, 2, 3 and 40, 41, 42, so the checks below
        // can tell samples and ranges apart.
        ring.Push({1.0 + i, 0.25, 0.5, 0.01, 40.0 + i, 100, 982, 270});
    }
    display->Process(1.0f / 60.0f);
    EXPECT_EQ(ring.Count(), 0) << "the records are taken";
    for (Graph* graph : display->graphs) {
        EXPECT_EQ(graph->GetCount(), 3u);
        EXPECT_EQ(graph->GetCapacity(), DebugDisplay::kSampleCount);
    }
    EXPECT_EQ(display->graphs[0]->GetSample(2), 3.0);
    EXPECT_EQ(display->graphs[1]->GetSample(0), 0.01) << "graph 1 plots the audio clock offset";
    // Graph numbers do not follow the field order: graph 2 takes the record's second value, graph
    // 1 its fourth.
    EXPECT_EQ(display->graphs[2]->GetSample(0), 0.25);
    EXPECT_EQ(display->graphs[8]->GetSample(0), 270.0);
    EXPECT_NEAR(display->graphs[7]->GetSample(0), 882.0 / 44100.0 / app.settings->latency, 1e-12);
    // Fixed ranges widen to take in the samples; graph 4 ranges itself around its own.
    EXPECT_EQ(display->graphs[0]->GetMaximum(), 3.0);
    EXPECT_EQ(display->graphs[5]->GetMaximum(), 1000.0);
    EXPECT_EQ(display->graphs[4]->GetMinimum(), 40.0);
    EXPECT_EQ(display->graphs[4]->GetMaximum(), 42.0);
}

TEST_F(DebugDisplayFixture, GraphsFillTheLeftOfThePanelRowByRow) {
    display->panelRect = {0.0f, 0.0f, 16.0f, 9.0f}; // one unit per grid cell
    display->Update(1.0f / 60.0f);
    const struct {
        int graph;
        float centreY;
    } rows[] = {{0, 8.5f}, {4, 4.5f}, {5, 3.5f}, {6, 3.5f}, {7, 2.5f}, {8, 1.5f}};
    // On the nine-unit panel y grows upwards, so row n from the top has its centre at 8.5 - n.
    // Graphs 5 and 6 share row 5, at 3.5, which moves graphs 7 and 8 up to rows 6 and 7. Each is
    // ten units wide from the left edge, hence the centre at x = 5.
    for (const auto& row : rows) {
        const Graph* graph = display->graphs[row.graph];
        EXPECT_FLOAT_EQ(graph->transform.position.x, 5.0f) << row.graph;
        EXPECT_FLOAT_EQ(graph->transform.position.y, row.centreY) << row.graph;
        EXPECT_FLOAT_EQ(graph->Width, 10.0f);
        EXPECT_FLOAT_EQ(graph->Height, 1.0f);
    }
}

TEST_F(DebugDisplayFixture, F4TogglesThePanelAlsoWhilePaused) {
    ASSERT_TRUE(app.IsPaused());
    EXPECT_TRUE(display->Hidden);
    EXPECT_TRUE(display->IsRunningWhilePaused());
    PressF4();
    EXPECT_FALSE(display->Hidden);
    app.UpdateObjects(1.0f / 60.0f); // the key still held: no second toggle
    EXPECT_FALSE(display->Hidden);
    PressF4();
    EXPECT_TRUE(display->Hidden);
}

} // namespace
