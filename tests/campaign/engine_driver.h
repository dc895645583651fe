// How the scripted players run the engine and the generator once every control is theirs: water held at 10 cc,
// the heat worked in proportion to how far the boiler is below the pressure aimed at (60 psi above the
// surroundings, or less when the feed pump cannot push water in against that or the boiler is not rated for it);
// when the boiler first comes near it, the throttle opens, the reverser goes forward and the starter turns until
// the crank runs on its own; then the range stick works up through the gears, the splitter engaged. Shared by the
// headless player on the campaign rig and the scripted play through the game's window, which read the engine from
// different records.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "campaign/generator_dlc_input.h"
#include "simulation/engine_input.h"

namespace campaign {

// What the driver reads of the engine.
struct EngineReading {
    double fillVolume = 0.0;       // m^3 of water and sediment in the boiler
    double boilerPressure = 0.0;   // Pa
    double ambientPressure = 0.0;  // Pa
    double crankSpeed = 0.0;       // rad/s, either way
    double supplyPressure = 1e300; // Pa above the surroundings the feed pump can push water in against
    double burstPressure = 1e300;  // Pa above the surroundings the boiler bursts at, as worn as it is
};

class EngineDriver {
public:
    static constexpr double kWaterMark = 1e-5;            // m^3 (10 cc)
    static constexpr double kWorkingPressure = 413685.28; // Pa above the surroundings (60 psi)
    static constexpr double kRunningSpeed = 10.0;         // rad/s of the crank: turning on its own
    static constexpr double kSecondsPerShift = 0.5;       // each move of the range stick

    static constexpr double kFeedMargin = 68947.57; // Pa the boiler is kept below the feed pump's pressure (10 psi)
    static constexpr double kHeatBand = 68947.57;   // Pa below the aim over which the heat falls from full to none
    // Share of the burst pressure the boiler is worked up to: 60 psi of the new pot metal boiler's 75, the rest
    // headroom for the rise after a sudden loss of load.
    static constexpr double kRatedShare = 0.8;

    // Pa above the surroundings the boiler may be worked up to: below the feed pump's reach, so water still goes
    // in, and `share` (a fifth short unless given) of what the boiler bursts at.
    static double CeilingPressure(const EngineReading& engine, double share = kRatedShare) {
        return std::min(share * engine.burstPressure, engine.supplyPressure - kFeedMargin);
    }
    // Pa above the surroundings to aim at with at most `wanted`, under the ceiling.
    static double AimPressure(const EngineReading& engine, double wanted, double share = kRatedShare) {
        return std::min(wanted, CeilingPressure(engine, share));
    }
    // The heat in proportion to how far the boiler is below `aim` (Pa above the surroundings): a boiler above its
    // aim gets none, so nothing is burnt only to blow off through the relief valve.
    static double Heat(const EngineReading& engine, double aim) {
        return std::clamp((aim - (engine.boilerPressure - engine.ambientPressure)) / kHeatBand, 0.0, 1.0);
    }

    // The controls wanted now, from the ones the engine holds.
    EngineControls Drive(const EngineReading& engine, EngineControls controls) {
        controls.waterInlet = engine.fillVolume < kWaterMark ? 1.0 : 0.0;
        const double aim = AimPressure(engine, kWorkingPressure);
        const bool pressed = engine.boilerPressure >= engine.ambientPressure + aim - 0.5 * kHeatBand;
        // A crank already turning on its own (an engine left running out of gear) needs no start.
        running = running || engine.crankSpeed > kRunningSpeed;
        // Once the boiler has reached working pressure the engine is started, whatever the pressure after.
        started = started || pressed || running;
        // No fire under a boiler with less than half its water mark: a dry boiler overheats and wears. Until the
        // start the burner is at full: heat in proportion to the shortfall settles where the burner just makes up
        // what the walls lose, which on the harder levels (about 32 psi) is short of the start's mark.
        const double fire = started ? Heat(engine, aim) : 1.0;
        controls.heat = engine.fillVolume < 0.5 * kWaterMark ? 0.0 : fire;
        if (!started) {
            // The throttle shut while the boiler comes up: a crank turning freely would spend the steam as fast as
            // the burner makes it.
            controls.throttle = 1.0;
            return controls;
        }
        controls.throttle = 0.0; // fully open
        controls.reverser = 1.0;
        controls.starter = running ? 0.0 : 1.0;
        return controls;
    }

    // Out of the gate and back in, one gear up, every kSecondsPerShift of `dt` s; the splitter in its first gear
    // and engaged throughout.
    void ShiftUp(GeneratorDlcInput& input, double dt) { ShiftToward(input, 6, 1, dt); }

    // One move of a stick every kSecondsPerShift of `dt` s toward range gear `gear` with the splitter in `split`:
    // the range stick out of the gate and back in one gear nearer at a time, the splitter moved while the range is
    // out (so the change jolts nothing); with the range in place the splitter is taken out, moved and put back in.
    void ShiftToward(GeneratorDlcInput& input, int32_t gear, int32_t split, double dt) {
        if (input.splitterGear < 1) {
            input.splitterGear = split;
            input.splitterEngagement = 1.0;
        }
        shiftTimer += dt;
        if (shiftTimer < kSecondsPerShift && input.rangeGear >= 1) {
            return;
        }
        shiftTimer = 0.0;
        if (input.rangeEngagement < 1.0 && input.rangeGear >= 1) {
            input.rangeEngagement = 1.0;
        } else if (input.splitterEngagement < 1.0) {
            input.splitterEngagement = 1.0;
        } else if (input.rangeGear != gear) {
            input.rangeGear += gear > input.rangeGear ? 1 : -1;
            input.rangeEngagement = 0.0;
            input.splitterGear = split;
        } else if (input.splitterGear != split) {
            input.splitterGear = split;
            input.splitterEngagement = 0.0;
        }
    }

    bool Running() const { return running; }

private:
    bool started = false;
    bool running = false;
    double shiftTimer = 0.0;
};

} // namespace campaign
