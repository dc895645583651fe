// The F4 debug display: nine small plots of the simulation host's pacing records (simulation load and timing,
// the audio clock and the audio buffer's fill against the chosen latency). The engine scene owns one, points it
// at the host and sets its panel rectangle every frame. Hidden at first; runs while the game is paused. Main
// thread only.
#pragma once

#include "graphics/game_object.h"
#include "simulation/host_channel.h"
#include "ui/bounds.h"

#include <array>

class Graph;
class SimulationHost;

class DebugDisplay : public GameObject {
public:
    static constexpr int kGraphCount = 9;
    static constexpr uint64_t kSampleCount = 1024;
    static constexpr double kAudioRingSamples = 44100.0; // the device ring the play and write positions lie in

    void SetSource(SimulationHost* host) { source = host; }
    void OnInitialize() override;
    // Every pacing record waiting in the host's output, oldest first, becomes one sample of each graph.
    void Process(float dt) override;
    // Lays the graphs out in the panel and toggles the panel on F4.
    void Update(float dt) override;

    // The value graph i plots for one record; graph 7 is the write position's lead over the play position as a
    // fraction of the latency (s; 0 for a latency that is not above 0).
    static double PlottedValue(int graph, const PacingRecord& record, double latency);

    SimulationHost* source = nullptr;
    std::array<Graph*, kGraphCount> graphs{};
    Bounds panelRect{}; // world units; the engine scene sets it
};
