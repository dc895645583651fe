// The debug display's graphs: one sample per pacing record, fixed ranges but one, laid out in a 16 x 9 grid.
#include "app/debug_display.h"

#include "app/game_application.h"
#include "kos_key_codes.h"
#include "scene/graph.h"
#include "simulation/simulation_host.h"
#include "ui/grid_layout.h"

#include <cmath>

namespace {

// One row per graph: OnInitialize takes the colour from it and Process the range.
struct GraphStyle {
    bool tinted; // false: the graph's own shade colour
    koMath::Vector color;
    double lower; // lower > upper: the graph ranges itself over its samples
    double upper;
};

// Rows follow the case numbers of PlottedValue and the entries of kRows, so a graph must move in
// all three together. Row 4, the audio event count, has 1 > 0 as its limits and therefore ranges
// itself.
constexpr GraphStyle kStyles[DebugDisplay::kGraphCount] = {
    {true, {0.0f, 0.5f, 1.0f, 1.0f}, 0.0, 2.0},
    {true, {0.0f, 1.0f, 0.5f, 1.0f}, 0.0, 0.5},
    {false, {}, 0.0, 1.0},
    {false, {}, 0.0, 1.0},
    {true, {1.0f, 0.0f, 0.0f, 1.0f}, 1.0, 0.0},
    {true, {0.0f, 0.0f, 1.0f, 1.0f}, 0.0, 1000.0},
    {true, {1.0f, 0.0f, 0.0f, 1.0f}, 0.0, 1000.0},
    {true, {1.0f, 1.0f, 1.0f, 1.0f}, 0.0, 1.0},
    {true, {1.0f, 1.0f, 1.0f, 1.0f}, 0.0, 1000.0},
};
constexpr float kUntintedShade = 0.75f;

// Grid row of each graph (16 columns, 9 rows from the top); 5 and 6 share a row.
constexpr float kRows[DebugDisplay::kGraphCount] = {0, 1, 2, 3, 4, 5, 5, 6, 7};

} // namespace

double DebugDisplay::PlottedValue(int graph, const PacingRecord& r, double latency) {
    switch (graph) {
    case 0:
        return r.speedFactor;
    case 1:
        return r.audioClockOffset;
    case 2:
        return r.load;
    case 3:
        return r.synthesizerLoad;
    case 4:
        return r.audioEventCount;
    case 5:
        return r.audioPlayPosition;
    case 6:
        return r.audioWritePosition;
    case 7: {
        // Written as a negated comparison so that a NaN latency also returns 0 here instead of
        // reaching the division below.
        if (!(latency > 0.0)) {
            return 0.0;
        }
        // Adding one ring length before fmod keeps the lead positive once the write position has
        // wrapped: write 100 and play 44000 give 200, not -43900.
        const double lead =
            std::fmod(r.audioWritePosition - r.audioPlayPosition + kAudioRingSamples, kAudioRingSamples);
        // Dividing by the ring length counts the ring as one second. A lead of 2205 samples is
        // 0.05 s, which plots as 0.5 at a latency of 0.1 s.
        return lead / kAudioRingSamples / latency;
    }
    default:
        return r.audioSamplesCopied;
    }
}

void DebugDisplay::OnInitialize() {
    for (int i = 0; i < kGraphCount; ++i) {
        Graph* graph = AddChild<Graph>();
        graph->Initialize(kSampleCount);
        if (kStyles[i].tinted) {
            graph->TintColor = kStyles[i].color;
            graph->TintWeight = 1.0f;
        } else {
            graph->Shade = kUntintedShade;
        }
        graphs[i] = graph;
    }
    Hidden = true;
    RunsWhilePaused = true;
}

void DebugDisplay::Process(float) {
    if (source != nullptr) {
        PacingRecordRing& pending = source->GetChannel().InterpolatedOutput().pacing;
        const double latency = app->settings != nullptr ? app->settings->latency : 0.0;
        // A record is dropped after all nine graphs have sampled it, which keeps their time axes
        // in step. Draining also stops the next call from plotting it twice.
        for (; pending.Count() > 0; pending.DropOldest()) {
            for (int i = 0; i < kGraphCount; ++i) {
                graphs[i]->AddSample(PlottedValue(i, pending.At(0), latency));
            }
        }
    }
    for (int i = 0; i < kGraphCount; ++i) {
        if (kStyles[i].lower > kStyles[i].upper) {
            graphs[i]->AutoRange(0.0);
        } else {
            graphs[i]->SetRange(kStyles[i].lower, kStyles[i].upper);
        }
    }
}

// Each graph takes ten of the sixteen columns and one row. Graphs 5 and 6 get the same cell, so
// the play and write positions are drawn over each other on the same 0 to 1000 scale.
void DebugDisplay::Update(float) {
    const GridLayout grid{16, 9};
    for (int i = 0; i < kGraphCount; ++i) {
        const Bounds cell = grid.GetCellRect(panelRect, 0.0f, kRows[i], 10.0f, 1.0f);
        graphs[i]->transform.SetPosition({cell.CenterX(), cell.CenterY(), 0.0f, 1.0f});
        graphs[i]->Width = cell.Width();
        graphs[i]->Height = cell.Height();
    }
    if (app->engine.ProcessKeyDown(koKey::kF4)) {
        Hidden = !Hidden;
    }
}
