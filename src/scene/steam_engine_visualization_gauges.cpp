// The engine scene's gauges and read-outs: needles, texts, water, burner, valves, tank and flame from the
// interpolated state, and the per-frame layout adjustments. Main thread only.
#include "scene/steam_engine_visualization.h"

#include <cmath>
#include <ios>

void FormatGaugePressure(double p, double p0, std::ostream& stream) {
    constexpr double kPaPerPsi = 6894.754789509579;
    constexpr double kPaPerInHg = 3386.3886666666713;
    if (std::fabs(p - p0) < kPaPerPsi / 1000.0) {
        stream << "0 PSI";
        return;
    }
    stream << std::fixed;
    stream.precision(2);
    if (p >= p0) {
        stream << (p - p0) / kPaPerPsi << " PSI";
    } else {
        stream << (p0 - p) / kPaPerInHg << " IN HG (VACUUM)";
    }
}

void SteamEngineVisualization::Update(float dt) {
    UpdateGauges(false);
    ApplyAutohide(false);
}

void SteamEngineVisualization::UpdateGauges(bool snap) {}

void SteamEngineVisualization::AdvanceOverflowBlink(float dt) {}

void SteamEngineVisualization::Render() {}
