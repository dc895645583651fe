// Input record of the steam-engine model (control positions, flags, echoed interaction states) and the table
// of the sixteen control slots. Written on the main thread, read on the simulation thread through a snapshot
// channel.
#pragma once

#include <cstdint>

class Serializer;

// The seventeen control values, shared by the input record and the model's own control targets.
struct EngineControls {
    double heat = 0.0;                         // burner setting, 0..1
    double brake = 0.0;                        // brake lever, 0..1
    double brakeStop = 0.0;                    // lower stop of the brake, 0..1
    double waterInlet = 0.0;                   // feed-water valve, 0..1
    double throttle = 1.0;                     // closure: 1 closed, 0 fully open
    double whistle = 0.0;                      // whistle valve, 0..1
    double whistleVoicing = 0.0;               // built-in chords (0) to custom frequencies (1)
    double starter = 0.0;                      // -1 full reverse .. +1 full forward
    double drain = 0.0;                        // drain switch, 0 or 1
    double reverser = 0.0;                     // -1 full reverse, 0 neutral, +1 full forward
    double heatOffset = 0.0;                   // m, burner distance from the boiler axis
    double reliefSetting = 0.0;                // relief valve setting, 0..1 (opens at (1 - s) * 300 psi gauge)
    double pressureTarget = 689475.4789509579; // Pa, boiler-pressure gauge marker (100 psi)
    double waterTemperatureTarget = 403.15;    // K, water-temperature gauge marker
    double waterLevelTarget = 1e-5;            // m^3, water-level gauge marker
    double inflowTarget = 0.0;                 // m^3/s, water-inlet flow gauge marker
    double speedTarget = 15.70796325;          // rad/s, engine-speed gauge marker (150 rpm)
};
static_assert(sizeof(EngineControls) == 17 * 8, "seventeen doubles");

enum EngineInputFlag : int {
    kFlagMortality = 0,          // boiler damage enabled
    kFlagAutoFill = 1,           // automatic water level
    kFlagFirstPinnedReadout = 2, // 2..11: pinned read-outs, only carried and saved
    kEngineInputFlagCount = 12,
};

enum ControlSlot : int {
    kSlotHeat = 0,
    kSlotHeatOffset,
    kSlotDrain,
    kSlotWater,
    kSlotThrottle,
    kSlotWhistle,
    kSlotPrvSetPoint,
    kSlotStarter,
    kSlotBrake,
    kSlotBoilerPressureGauge,
    kSlotWaterTemperatureGauge,
    kSlotWaterLevelGauge,
    kSlotReverser,
    kSlotBrakeStop,
    kSlotWaterInletFlowGauge,
    kSlotEngineSpeedGauge,
    kControlSlotCount,
};

// Interaction state the model publishes for a control it hides.
constexpr int32_t kHiddenControlState = 6;

// True for the interaction states in which a control accepts input (0, 1 and 8).
constexpr bool IsInteractiveState(int32_t state) {
    return state == 0 || state == 1 || state == 8;
}

enum class SlotClamp { None, Range, BrakeRange };

// One control slot: caption, the input field it carries, and the clamp applied when the model takes it.
// BrakeRange clamps to [current brake stop, 1].
struct ControlSlotInfo {
    const char* name;
    double EngineControls::*field;
    SlotClamp clamp;
    double lower;
    double upper;
};

// Slot table indexed by ControlSlot.
extern const ControlSlotInfo kControlSlots[kControlSlotCount];

struct EngineInput : EngineControls {
    uint8_t flags[kEngineInputFlagCount] = {};
    int32_t controlStates[kControlSlotCount] = {}; // interaction states as the interface last received them

    // Doubles blend linearly; flags and control states come from b when t >= 0.5, else from a.
    static void Lerp(double t, const EngineInput& a, const EngineInput& b, EngineInput* out);

    // Reads or writes the record in the archive's direction; pinned flags 9, 10, 11 only from archive
    // versions 78, 94 and 95 on.
    static void Serialize(EngineInput* input, Serializer* archive);
};
static_assert(sizeof(EngineInput) == 17 * 8 + 12 + 16 * 4 + 4, "engine input layout");
