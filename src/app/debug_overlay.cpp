// The F3 debug overlay: a small panel of frame, audio and simulation timings in the interface stage, its texts
// rebuilt at most ten times a second.
#include "app/game_application.h"

#include "app/game_mode.h"
#include "simulation/simulation_host.h"
#include "simulation/synthesizer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr float kPanelWidth = 500.0f; // px at full size
constexpr float kPanelHeight = 145.0f;
// Counted against overlayRefresh in DrawDebugOverlay; a longer interval makes the figures easier
// to read but staler.
constexpr float kRefreshInterval = 0.1f; // s
constexpr int32_t kOverlayLayer = 2;

// Takes exactly three doubles; callers pass 0 for those the format does not use, which snprintf
// ignores. A line longer than 159 characters is cut, not overrun. Integers are appended with
// std::to_string instead, since %d would not match a double.
std::string Format(const char* format, double a, double b, double c) {
    char line[160];
    std::snprintf(line, sizeof line, format, a, b, c);
    return line;
}

} // namespace

void GameApplication::BuildOverlayText() {
    const double ms = 1000.0;
    double efficiency = 1.0;
    // Without a mode, or before any heat has gone in, the efficiency stays at 1 and the division
    // by zero is avoided.
    if (currentMode != nullptr && currentMode->GetInputEnergy() != 0.0) {
        efficiency = currentMode->GetOutputEnergy() / currentMode->GetInputEnergy();
    }
    // NaN is tested first because clamp would pass it through. Work of 30 J from 200 J of heat
    // gives 0.15, printed as 15.00000%.
    efficiency = std::isnan(efficiency) ? 1.0 : std::clamp(efficiency, 0.0, 1.0);
    const koMath::Vector mouse = GetMouseWorldPosition(1.0f);
    // A default entry stands in when there is no host, so the load lines below need no check of
    // their own.
    const HostOutputEntry empty;
    const HostOutputEntry& output = host != nullptr ? host->GetChannel().InterpolatedOutput() : empty;
    std::string& left = overlayText[0];
    // Plain assignment discards the previous text; the lines after it append. The right column
    // starts the same way.
    left = Format("FRAMERATE: %.0f FPS\n", engine.GetAverageFramerate(), 0, 0);
    left += Format("T_RENDER: %.1f/%.1f/%.1f\n", frameStatsMin.values[0] * ms, frameStatsMax.values[0] * ms,
                   frameStatsMean.values[0] * ms);
    left += Format("T_FRAME: %.1f/%.1f/%.1f\n", frameStatsMin.values[2] * ms, frameStatsMax.values[2] * ms,
                   frameStatsMean.values[2] * ms);
    // Dividing by 0.01 shows hundredths of a world unit: x = 0.05 prints as 5.00.
    left += Format("MOUSE POSITION: %.2f, %.2f\n", mouse.x / 0.01, mouse.y / 0.01, 0);
    left += Format("EFFICIENCY: %.5f%%\n", efficiency * 100.0, 0, 0);
    left += "OBJECTS: " + std::to_string(GetActiveObjects().size()) + "\n";
    std::string& right = overlayText[1];
    right =
        Format("SYNTH_BUF IN/OUT: %.1f/%.1f      \n", frameStatsMean.values[4] * ms, frameStatsMean.values[5] * ms, 0);
    right += "AUD_FLT/AUD_ERR: " + std::to_string(audioOutput.GetFaults()) + "/" +
             std::to_string(audioOutput.GetLockErrors()) + "\n";
    right += Format("AUD_LAT: %.1f/%.1f/%.1f\n", audioOutput.GetLatencyMin() * ms, audioOutput.GetLatencyMax() * ms,
                    audioOutput.GetLatencyMean() * ms);
    right += "AUD_RD: " + std::to_string(audioOutput.GetReadMin()) + "/" + std::to_string(audioOutput.GetReadMax()) +
             "/" + std::to_string(audioOutput.GetReadMean()) + "\n";
    right += Format("RT/DT: %.1f/%.1f/%.1f\n", output.loadMinimum * 100.0, output.loadMaximum * 100.0,
                    output.loadMean * 100.0);
    const Synthesizer* synthesizer = host != nullptr ? host->GetSynthesizer() : nullptr;
    right += Format("AUD RT/DT: %.1f", synthesizer != nullptr ? synthesizer->SmoothedWorkerLoad() * 100.0 : 0.0, 0, 0);
}

void GameApplication::DrawDebugOverlay() {
    const float w = static_cast<float>(GetScaledWidth());
    const float h = static_cast<float>(GetScaledHeight());
    // The tighter of the width and height limits scales the whole panel, text included. At 1000 x
    // 1000, 0.33 w allows 330 of 500 px and the height allows all 145, so s = 0.66.
    const float s =
        std::min(std::min(0.33f * w, kPanelWidth) / kPanelWidth, std::min(0.9f * h, kPanelHeight) / kPanelHeight);
    // Coordinates have their origin at the screen centre. For w = 1600 and s = 1 the left edge is
    // -750 + 50 = -700, which is 100 px in from the screen edge at -800; the top is inset
    // likewise.
    const float left = -std::max(0.0f, w - 100.0f) / 2 + 50.0f * s;
    const float top = std::max(0.0f, h - 100.0f) / 2 - 50.0f * s;
    // 250 and 72.5 are half of kPanelWidth and kPanelHeight. They are written out here and in the
    // fill line below, so a new panel size must change them too.
    const float centerX = left + 250.0f * s;
    const float centerY = top - 72.5f * s;

    const koMath::Vector background = GetColor(1);
    const koMath::Vector fill = {background.x * 0.05f, background.y * 0.05f, background.z * 0.05f, background.w * 0.9f};
    geometry.StartShape();
    // The fill is a horizontal line as thick as the panel is high. Fill and frame are built around
    // the origin and moved to the panel centre by the object transform.
    geometry.GenerateLine({fill, fill, fill, -250.0f * s, 0.0f, 250.0f * s, 0.0f, 0.0f, kPanelHeight * s, 1, false});
    geometry.GenerateFrame({0.0f, 0.0f, kPanelWidth * s, kPanelHeight * s, 1.0f, GetColor(2)});
    const ShapeRange panel = geometry.EndShape();
    shaders.ResetObjectState();
    shaders.SetModeC(1.0f);
    shaders.SetObjectTransform(koMath::TranslationTransform({centerX, centerY, 0.0f, 0.0f}));
    DrawModelWithStage(panel.firstIndex, panel.baseVertex, panel.indexCount, kOverlayLayer, shaders.GetUiStageFlags());
    // Clears the panel's transform and colour mode so that they do not carry over to what is drawn
    // next.
    shaders.ResetObjectState();

    // Between rebuilds the stored strings are drawn again, while position and scale follow the
    // window every frame.
    if (overlayRefresh <= 0.0f) {
        BuildOverlayText();
        overlayRefresh = kRefreshInterval;
    }
    engineText.RenderText("DEBUG [F3]", left + 10.0f * s, top - 36.0f * s, 32.0f * s);
    engineText.RenderText(overlayText[0].c_str(), left + 10.0f * s, top - 68.0f * s, 14.0f * s);
    engineText.RenderText(overlayText[1].c_str(), left + 260.0f * s, top - 68.0f * s, 14.0f * s);
}
