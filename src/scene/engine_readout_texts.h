// The texts of the engine scene's read-outs, composed from the interpolated engine state: values in psi,
// inches of mercury, degrees Celsius, CC, CC per minute and rpm, the "MARKER " lines and the "(!!) " warnings.
// Pure functions; any thread.
#pragma once

#include "simulation/engine_state.h"

#include <cstdint>
#include <string>

// What one read-out shows and how its box is emphasised.
struct ReadoutText {
    enum class Emphasis {
        Keep,    // the box's interaction state stays as it is
        Plain,   // state 0
        Warning, // state 8: the value carries "(!!) " and the box is emphasised
    };

    std::string value;
    std::string secondValue;
    int32_t secondValueLines = 1;
    Emphasis emphasis = Emphasis::Keep;
};

ReadoutText BoilerPressureText(const EngineState& s);
ReadoutText WaterTemperatureText(const EngineState& s);
ReadoutText WaterLevelText(const EngineState& s);
ReadoutText InletFlowText(const EngineState& s);
ReadoutText SteamTemperatureText(const EngineState& s);
ReadoutText EngineSpeedText(const EngineState& s);
ReadoutText BoilerHealthText(const EngineState& s);
ReadoutText SedimentText(const EngineState& s);
ReadoutText ContaminationText(const EngineState& s);
ReadoutText WaterFilterText(const EngineState& s);
ReadoutText PistonSealText(const EngineState& s);
