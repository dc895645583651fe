// The generator sandbox simulation on a hand-driven host: the load from the excitation, the feedback
// controller's take-over of the engine's controls and of the load, the brake's floor, the efficiency counter,
// the boiler cleaning request and the saved form across archive versions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "../app/shifted_record.h"
#include "../simulation/envelope_states.h"
#include "app/serializer.h"
#include "generator/generator_sandbox_game_mode.h"
#include "generator/generator_sandbox_simulation.h"
#include "simulation/engine_input.h"
#include "simulation/simulation_host.h"
#include "simulation/varnholt.h"

namespace {

// The sandbox's three extensions on a silent host, stepped by hand; the test plays the main thread.
struct Bench {
    // The order matters: the host is initialised first, then the mode is bound to it, and only
    // then attached, so the extensions join a host that is ready to be stepped. The second
    // argument of Bind is null because no display is involved.
    Bench() {
        host->Initialize(nullptr);
        mode->Bind(host.get(), nullptr);
        mode->Attach(host.get());
    }
    // Detaching happens in the destructor's body, while host and mode both still exist. Doing it
    // any later would be too late, because the members are destroyed right after the body ends.
    ~Bench() { mode->Detach(host.get()); }

    GeneratorSandboxSimulation& Simulation() { return *mode->GetSimulation(); }
    Varnholt& Engine() { return *mode->GetEngine(); }
    // Edits to this record are only staged. They reach the simulation when Run publishes them, so
    // a test that changes a field must call Run before it looks at State() or at the engine.
    GeneratorSandboxInput& Input() { return mode->GetChannel()->StagingInput(); }
    EngineInput& EngineControls() { return Engine().inputChannel.PendingRecord(); }
    const GeneratorSandboxSnapshot& State() { return mode->GetChannel()->CurrentState(); }
    // Frames of 1/60 s: the input published, the host stepped, the state read back.
    void Run(int frames) {
        // Each frame publishes, steps and reads back, in that order, so an edit made before Run
        // already counts in its first frame and State() afterwards belongs to the last one. The
        // simulated time is asked for again after Advance, so the input carries the time before
        // the step and the read the time after it.
        for (int i = 0; i < frames; ++i) {
            mode->PublishInput(host->GetSimulatedTime());
            host->Advance(1.0 / 60.0);
            mode->ReadState(host->GetSimulatedTime());
        }
    }

    // Declared before mode, so it is destroyed after it: the mode was bound to this host by raw
    // pointer.
    std::unique_ptr<SimulationHost> host = std::make_unique<SimulationHost>();
    std::unique_ptr<GeneratorSandboxGameMode> mode = std::make_unique<GeneratorSandboxGameMode>();
};

TEST(GeneratorSandboxSimulation, TheExcitationSetsTheLoadAndAFreshBenchHasNone) {
    Bench bench;
    // Until the first step there is no rated power, and unstepped is 1. A single step clears the
    // flag, yet the load resistance stays 0, which here means no load and not a short circuit.
    EXPECT_EQ(bench.Simulation().ratedPower, 0.0);
    EXPECT_EQ(bench.Simulation().unstepped, 1);
    bench.host->Advance(0.001); // stepped before any input arrived
    EXPECT_EQ(bench.Simulation().generator.loadResistance, 0.0) << "no load at all";
    EXPECT_EQ(bench.Simulation().unstepped, 0);

    struct Case {
        double excitation;
        double resistance; // ohm
    };
    // The excitation e blends two powers, 0.0001 * (1 - e) + 20 * e, and the resistance is 14400
    // divided by the result. At 0 that is 14400 / 0.0001 = 1.44e8, at 1 it is 14400 / 20 = 720,
    // and at 0.5 the power is 0.00005 + 10 = 10.00005.
    for (const Case c : {Case{0.0, 1.44e8}, Case{1.0, 720.0}, Case{0.5, 14400.0 / 10.00005}}) {
        SCOPED_TRACE(c.excitation);
        bench.Input().excitation = c.excitation;
        bench.Run(2);
        // The tolerance scales with the expected value, because the cases span more than five
        // orders of magnitude.
        EXPECT_NEAR(bench.Simulation().generator.loadResistance, c.resistance, c.resistance * 1e-12);
        EXPECT_NEAR(bench.State().excitationLevel, c.excitation, 1e-12);
    }
}

TEST(GeneratorSandboxSimulation, TheDynamometerLoopTakesTheLoadOnlyWithTheMasterSwitch) {
    Bench bench;
    bench.Input().excitation = 1.0;
    // The loop's own switch is on but the master is still off, so the panel's excitation of 1 must
    // go on giving the full 20.
    bench.Input().dynamometerLoop = 1;
    bench.Run(2);
    EXPECT_EQ(bench.State().loadAccess, 0) << "master off: nothing changes";
    EXPECT_EQ(bench.Simulation().ratedPower, 20.0);

    bench.Input().masterEnable = 1;
    bench.Run(2);
    // An access value of 4 means the controller drives the control, and 0 means it is the
    // player's.
    EXPECT_EQ(bench.State().loadAccess, 4);
    const FeedbackController& controller = bench.Simulation().controller;
    // While driven, the load is 20 times the loop's output, with the output held between 0 and 1.
    // The small 0.0001 term of the panel's formula plays no part here.
    EXPECT_EQ(bench.Simulation().ratedPower,
              20.0 * std::clamp(controller.loops[FeedbackController::kLoadByRotorSpeed].output, 0.0, 1.0));
    bench.Input().excitation = 0.25; // the panel's setting no longer reaches the load
    bench.Run(2);
    // 0.0001 * 0.75 + 20 * 0.25 = 5.000075 is what the panel's new setting would give if it still
    // counted.
    EXPECT_NE(bench.Simulation().ratedPower, 0.0001 * 0.75 + 20.0 * 0.25);

    bench.Input().masterEnable = 0;
    bench.Run(2);
    EXPECT_EQ(bench.State().loadAccess, 0);
    // The setting of 0.25 written while the loop had the load was not lost: it takes effect as
    // soon as the master goes off, giving 5.000075.
    EXPECT_DOUBLE_EQ(bench.Simulation().ratedPower, 0.0001 * 0.75 + 20.0 * 0.25) << "handed back";
}

TEST(GeneratorSandboxSimulation, LoopsTakeOverTheEngineControlsAndHandThemBack) {
    Bench bench;
    GeneratorSandboxInput& input = bench.Input();
    // One loop is switched on for each of four engine controls, so every slot checked below has
    // exactly one loop that can claim it.
    input.waterLevelLoop = 1;
    input.steamPressureLoop = 1;
    input.reverserGeneratorLoop = 1;
    input.brakeEngineLoop = 1;
    bench.Run(2);
    // This points into the engine's own array, so the checks after each later Run see the current
    // states without fetching them again.
    const int32_t* states = bench.Engine().controlStates;
    for (int slot : {kSlotHeat, kSlotWater, kSlotReverser, kSlotBrake}) {
        EXPECT_EQ(states[slot], 0) << "master off, slot " << slot;
    }
    // The controller takes note of a loop's switch even while the master is off. Being switched on
    // and driving a control are therefore separate things, and a test for one says nothing about
    // the other.
    EXPECT_EQ(bench.Simulation().controller.switchedOn[FeedbackController::kPumpByLevel], 1);

    input.masterEnable = 1;
    bench.Run(2);
    for (int slot : {kSlotHeat, kSlotWater, kSlotReverser, kSlotBrake}) {
        EXPECT_EQ(states[slot], 4) << "slot " << slot;
    }
    EXPECT_EQ(states[kSlotThrottle], 0) << "controls without a loop stay with the player";

    // Heat has no other loop switched on, so it must go back to the player at once while water,
    // whose loop is untouched, stays driven.
    input.steamPressureLoop = 0;
    bench.Run(2);
    EXPECT_EQ(states[kSlotHeat], 0) << "its only loop switched off";
    EXPECT_EQ(states[kSlotWater], 4);
    // Three loops are still switched on at this point, so it is the master alone that releases
    // their controls.
    input.masterEnable = 0;
    bench.Run(2);
    for (int slot : {kSlotHeat, kSlotWater, kSlotReverser, kSlotBrake}) {
        EXPECT_EQ(states[slot], 0) << "slot " << slot;
    }
}

TEST(GeneratorSandboxSimulation, ADrivenBrakeNeverFallsBelowItsStop) {
    Bench bench;
    // The stop is one of the engine's controls, not a sandbox setting, so it goes into the
    // engine's record. The loop's output has to respect it as a floor.
    bench.EngineControls().brakeStop = 0.3;
    bench.Input().masterEnable = 1;
    bench.Input().brakeGeneratorLoop = 1;
    for (int i = 0; i < 10; ++i) {
        bench.Run(3);
        // If the loop lost the brake, the bounds below would no longer say anything about a driven
        // one, so the test ends here.
        ASSERT_EQ(bench.Engine().controlStates[kSlotBrake], 4);
        EXPECT_GE(bench.Engine().target.brake, 0.3);
        EXPECT_LE(bench.Engine().target.brake, 1.0);
    }
}

TEST(GeneratorSandboxSimulation, EfficiencyStartsAtOneAndStaysWithinZeroAndOneWhileCoasting) {
    Bench bench;
    bench.Run(6); // the display filter settles
    // With no fuel burnt the input is exactly zero and a quotient of output and input would have
    // no meaning. The efficiency is defined as 1 in that case.
    EXPECT_EQ(bench.Simulation().inputEnergy, 0.0);
    EXPECT_NEAR(bench.State().efficiency, 1.0, 1e-6) << "nothing burnt yet";

    // Fire up, spin the flywheel by hand, restart the counter, then coast with the burner off.
    bench.EngineControls().heat = 1.0;
    bench.Run(60);
    ASSERT_GT(bench.Simulation().inputEnergy, 0.0);
    // Writing the crank's speed directly gives the machine stored energy before the counter
    // restarts. The reset then clears both energies and keeps what is already stored as a baseline
    // above zero, so that earlier energy can be told from what is burnt later.
    bench.Engine().bodies[Varnholt::kCrank].angularVelocity = 30.0;
    bench.Simulation().ResetEfficiency();
    EXPECT_EQ(bench.Simulation().inputEnergy, 0.0);
    EXPECT_EQ(bench.Simulation().outputEnergy, 0.0);
    EXPECT_GT(bench.Simulation().energyBaseline, 0.0);
    bench.EngineControls().heat = 0.0;
    // A negative value marks that no reading has been taken yet. The first reading comes after
    // four frames of coasting, and the final check compares against it.
    double firstStored = -1.0;
    for (int i = 0; i < 30; ++i) {
        bench.Run(4);
        const GeneratorSandboxSnapshot& s = bench.State();
        // Shortly after the reset little has been burnt while the flywheel may still give up
        // energy. This is where an unbounded quotient could leave the range, so the limits are
        // checked in all 30 rounds.
        EXPECT_GE(s.efficiency, 0.0);
        EXPECT_LE(s.efficiency, 1.0);
        if (firstStored < 0.0) {
            firstStored = s.storedEnergy;
        }
    }
    EXPECT_LT(bench.State().storedEnergy, firstStored) << "the coasting flywheel loses its energy";
}

TEST(GeneratorSandboxSimulation, SettingsReachTheEngineAndTheSandboxPinsItsOwnLimits) {
    Bench bench;
    GeneratorSandboxInput& input = bench.Input();
    // Blowby and valve leakage reach the engine ten times as large, 0.2 as 2.0 and 0.3 as 3.0,
    // while the flywheel mass and the contamination arrive unchanged.
    input.blowby = 0.2;
    input.valveLeakage = 0.3;
    input.flywheelMass = 12.0;
    input.feedWaterContamination = 0.05;
    input.ambientPressure = 200000.0;
    input.rotorMass = 10.0;
    input.clutchCapacity = 4.0;
    bench.Run(2);
    const EngineParameters& p = bench.Engine().parameters;
    EXPECT_DOUBLE_EQ(p.sealClearanceFactor, 2.0);
    EXPECT_DOUBLE_EQ(p.valveLeakMultiplier, 3.0);
    EXPECT_EQ(p.flywheelMass, 12.0);
    EXPECT_EQ(p.feedMineralContent, 0.05);
    // No input field set in this test feeds the burst rating or the burner's rise time, yet the
    // engine must hold the sandbox's values for both.
    EXPECT_EQ(p.burstRating, GeneratorSandboxSimulation::kBurstRating);
    EXPECT_EQ(p.burnerRiseTime, 4.5);
    // Two frames are 1/30 s, a small part of the filter's two-second period. The pressure has
    // therefore left 101325 but cannot have arrived at 200000, and the two checks together prove
    // that the filter is in the path.
    EXPECT_GT(p.ambientPressure, 101325.0) << "the filtered pressure moves toward the setting";
    EXPECT_LT(p.ambientPressure, 200000.0) << "through a 0.5 Hz filter";
    EXPECT_EQ(bench.Simulation().generator.clutchCapacity, 4.0);
    EXPECT_DOUBLE_EQ(bench.Simulation().generator.rotor.mass, 10.0);
}

TEST(GeneratorSandboxSimulation, OlderSavesKeepTheCountersAndFlagsTheyLack) {
    struct Case {
        int32_t version;
        bool energies;  // since 73
        bool unstepped; // since 99
    };
    // Version 102 holds everything, 98 is one short of the unstepped flag, and 72 is one short of
    // the energies and lacks the flag as well. Testing directly below each threshold catches a
    // version check that is off by one.
    for (const Case c : {Case{102, true, true}, Case{98, true, false}, Case{72, false, false}}) {
        SCOPED_TRACE(c.version);
        Bench saved;
        saved.Simulation().inputEnergy = 11.0;
        saved.Simulation().outputEnergy = 3.0;
        saved.Simulation().energyBaseline = 2.0;
        saved.Simulation().unstepped = 0;
        saved.Simulation().ratedPower = 7.0;
        Serializer archive;
        // Writing under an old version number makes the same Serialize produce the older layout,
        // so no stored sample files are needed.
        archive.BeginWrite(2, c.version);
        saved.Simulation().Serialize(&archive);
        ASSERT_FALSE(archive.HasFailed());

        Bench loaded;
        // These values differ from the saved ones on purpose. A field the archive lacks must keep
        // them, so 5.0 stays for version 72, while 11.0 shows that the field was really read.
        loaded.Simulation().inputEnergy = 5.0;
        loaded.Simulation().unstepped = 1;
        archive.BeginRead();
        loaded.Simulation().Serialize(&archive);
        ASSERT_FALSE(archive.HasFailed());
        // The read must use up exactly what was written. A field handled under different versions
        // when writing and reading would leave bytes over or run short.
        EXPECT_EQ(archive.position, archive.Size());
        EXPECT_EQ(loaded.Simulation().ratedPower, 7.0);
        EXPECT_EQ(loaded.Simulation().inputEnergy, c.energies ? 11.0 : 5.0);
        EXPECT_EQ(loaded.Simulation().unstepped, c.unstepped ? 0 : 1);
    }
}

// Loads a whole bench save into the bench as the mode manager does: false when the read ran out part-way, which
// the manager refuses.
bool LoadBench(Bench& bench, const std::vector<uint8_t>& bytes) {
    Serializer archive;
    archive.SetData(bytes.data(), bytes.size());
    archive.BeginRead();
    if (!archive.IsValid()) {
        return false;
    }
    bench.mode->Serialize(archive);
    // A failed read may already have overwritten part of the bench, so a caller that gets false
    // must drop it. OnLoaded runs only after a complete read.
    if (archive.HasFailed()) {
        return false;
    }
    bench.mode->OnLoaded();
    return true;
}

// A loaded bench comes up paused: started as the player's play button starts it, then run for three simulated
// seconds (every runaway seen so far showed within one) with the burner up, checked at every frame. Every value of
// the engine's steam circuit and sediment stays finite and physical, the ambient pressure inside the engine's range
// and the boiler's integrity a share; the rotor, the bench's counters and its efficiency stay finite.
void ExpectPhysicalOnceStarted(Bench& bench, const std::string& name) {
    ASSERT_TRUE(bench.mode->IsPaused()) << name;
    bench.mode->SetPaused(false);
    bench.EngineControls().heat = 1.0;
    // Remembered so that the end can show the engine ran: a bench that had stayed paused would
    // pass every check in the loop with values that never change.
    const double fuelBurned = bench.Engine().fuelBurned;
    for (int frame = 1; frame <= 180; ++frame) {
        bench.Run(1);
        const Varnholt& m = bench.Engine();
        const std::string at = name + " at frame " + std::to_string(frame);
        // The range is stated as what must hold, because comparisons with NaN are false and a NaN
        // therefore fails here. The limits are 0.0001 and 4 times 101325 Pa.
        ASSERT_TRUE(m.parameters.ambientPressure >= 10.1325 && m.parameters.ambientPressure <= 405300.0)
            << at << ": " << m.parameters.ambientPressure << " Pa";
        ASSERT_TRUE(m.boilerIntegrity >= 0.0 && m.boilerIntegrity <= 1.0) << at << ": " << m.boilerIntegrity;
        ASSERT_TRUE(BoilerIsPhysical(m)) << at << ": the gases or the sediment";
        const GeneratorSandboxSimulation& sim = bench.Simulation();
        ASSERT_TRUE(std::isfinite(sim.generator.rotor.angularVelocity) &&
                    std::isfinite(sim.generator.shaft.angularVelocity))
            << at;
        // No burn the bench can hold puts in a petajoule (a thousand years at three kilowatts is 1e14 J).
        for (double energy : {sim.inputEnergy, sim.outputEnergy, sim.storedEnergy, sim.energyBaseline}) {
            // One comparison covers large values, infinities and NaN alike, since none of them
            // satisfies it.
            ASSERT_TRUE(std::abs(energy) < 1e15) << at << ": the bench's counters";
        }
        ASSERT_TRUE(std::isfinite(bench.State().efficiency)) << at << ": efficiency";
    }
    EXPECT_GT(bench.Engine().fuelBurned, fuelBurned) << name << ": the engine was stepped";
}

TEST(GeneratorSandboxSimulation, PlantedAndShiftedSavesLoadRefusedOrStayPhysical) {
    using Plant = void (*)(Bench&);
    struct Case {
        const char* name;
        Plant plant;
    };
    // Each entry spoils a bench just before it is saved. The lambdas capture nothing, which is
    // what lets them convert to the plain function pointer Plant.
    const Case planted[] = {
        {"filter stages far below", [](Bench& b) { std::fill_n(b.Simulation().pressureFilter.stage, 4, -1e300); }},
        {"filter stages far above", [](Bench& b) { std::fill_n(b.Simulation().pressureFilter.stage, 4, DBL_MAX); }},
        {"one stage negative", [](Bench& b) { b.Simulation().pressureFilter.stage[2] = -5.0; }},
        {"integrity negative", [](Bench& b) { b.Engine().boilerIntegrity = -5.0; }},
        {"integrity far below", [](Bench& b) { b.Engine().boilerIntegrity = -1e300; }},
        {"integrity above one", [](Bench& b) { b.Engine().boilerIntegrity = 1e300; }},
        {"boiler gas without heat",
         [](Bench& b) {
             // Both numbers are positive, so a check of the sign alone would let them through, but
             // the energy per mole is only about 1e-282.
             b.Engine().volumes[Varnholt::kBoilerSteam].moles = 1e-18;
             b.Engine().volumes[Varnholt::kBoilerSteam].energy = 1e-300;
         }},
        {"rotor far too fast", [](Bench& b) { b.Simulation().generator.rotor.angularVelocity = DBL_MAX; }},
        {"engine fuel rate far too high", [](Bench& b) { b.Engine().fuelRate = DBL_MAX; }},
        // The bench's insulation is its own input, and the engine takes it at every step.
        {"dissolved minerals in a trace of water over a bare bottom, uninsulated",
         [](Bench& b) {
             PlantMineralsInATraceOfWater(b.Engine());
             b.Simulation().GetChannel().CurrentInput().insulation = 0.0;
         }},
        {"the lightest sediment kept, cold in a trace of water, uninsulated",
         [](Bench& b) {
             PlantLightestSedimentColdInATraceOfWater(b.Engine());
             b.Simulation().GetChannel().CurrentInput().insulation = 0.0;
         }},
        {"bench energy counters at the largest double",
         [](Bench& b) {
             // Baseline and counters have opposite signs at the limit, so subtracting one from the
             // other overflows to infinity.
             b.Simulation().inputEnergy = DBL_MAX;
             b.Simulation().outputEnergy = DBL_MAX;
             b.Simulation().energyBaseline = -DBL_MAX;
         }},
    };
    for (const Case& c : planted) {
        Bench saved;
        // Half a second of normal running comes first. The bad value goes in after the last step,
        // so nothing can correct it before it is written to the save.
        saved.Run(30);
        c.plant(saved);
        Serializer archive;
        archive.BeginWrite(GeneratorSandboxGameMode::kModeId, Serializer::kCurrentVersion);
        saved.mode->Serialize(archive);
        Bench loaded;
        // These saves have an intact layout and only bad values, so they must load. Being refused
        // is an accepted outcome only for the shifted saves further down.
        ASSERT_TRUE(LoadBench(loaded, archive.buffer)) << c.name;
        ExpectPhysicalOnceStarted(loaded, c.name);
    }

    // A running bench's save with bytes inserted or removed part-way: every later field shifts.
    Bench running;
    running.EngineControls().heat = 1.0;
    running.Run(120);
    Serializer archive;
    archive.BeginWrite(GeneratorSandboxGameMode::kModeId, Serializer::kCurrentVersion);
    running.mode->Serialize(archive);
    const std::vector<uint8_t> whole = archive.buffer;
    int refused = 0;
    // Five places times six shifts make the 30 named in the final message, so the lists and that
    // text have to change together.
    for (const double at : {0.1, 0.3, 0.5, 0.7, 0.9}) {
        for (const int shift : {-5, -3, -1, 1, 3, 7}) {
            const std::vector<uint8_t> bytes = ShiftedRecord(whole, at, shift, uint8_t{0xA5});
            const std::string name = "shifted " + std::to_string(shift) + " at " + std::to_string(at);
            Bench loaded;
            // Either outcome is accepted: a refused save is counted and its bench dropped, and one
            // that loads must then run physically. The count is only printed, so no particular
            // number of refusals is required.
            if (!LoadBench(loaded, bytes)) {
                ++refused;
                continue;
            }
            ExpectPhysicalOnceStarted(loaded, name);
        }
    }
    std::printf("%d of 30 shifted saves refused\n", refused);
}

TEST(GeneratorSandboxSimulation, ASavedBenchAlwaysHasALoad) {
    Bench saved; // fresh: no load
    Serializer archive;
    archive.BeginWrite(2, Serializer::kCurrentVersion);
    saved.Simulation().Serialize(&archive);
    Bench loaded;
    archive.BeginRead();
    loaded.Simulation().Serialize(&archive);
    // The saved bench had a rated power of 0, but the loaded one has the power that belongs to
    // excitation 0, which makes a resistance of 1.44e8 ohm and not the 0 that stands for no load.
    EXPECT_EQ(loaded.Simulation().ratedPower, 0.0001);
}

} // namespace

namespace {

TEST(GeneratorSandboxSimulation, SticksInFirstGearTurnTheRotorWithTheEngine) {
    Bench bench;
    GeneratorSandboxInput& input = bench.Input();
    input.rangeGear = 1;
    input.rangeEngagement = 1.0;
    input.splitterGear = 1;
    input.splitterEngagement = 1.0;
    // The sticks get two frames to take effect before the crank is spun.
    bench.Run(2);
    bench.Engine().bodies[Varnholt::kCrank].angularVelocity = 20.0;
    // Half a second gives the drive time to bring the rotor up to the crank's speed.
    bench.Run(30);
    const double engine = bench.Engine().bodies[Varnholt::kCrank].angularVelocity;
    // Without this check, an engine that had stopped would make the comparison below one of two
    // values near zero.
    EXPECT_GT(std::abs(engine), 1.0);
    EXPECT_NEAR(bench.State().rotorSpeed, std::abs(engine), 0.2 * std::abs(engine)) << "gear 1 with splitter 1 is 1:1";
}

} // namespace
