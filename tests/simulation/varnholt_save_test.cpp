// The engine model's save section: a running engine saved and loaded into a fresh model runs on exactly as the
// original; version gates; clamps and the safe defaults of non-finite values; hostile values that must not
// break the mechanism.
#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "../app/shifted_record.h"
#include "app/serializer.h"
#include "engine_sound_rig.h"
#include "envelope_states.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::vector<uint8_t> Save(Varnholt& model, int32_t version = Serializer::kCurrentVersion) {
    Serializer archive;
    archive.BeginWrite(0, version);
    model.Serialize(&archive);
    EXPECT_FALSE(archive.HasFailed());
    return archive.buffer;
}

void Load(Varnholt& model, const std::vector<uint8_t>& bytes) {
    Serializer archive;
    archive.SetData(bytes.data(), bytes.size());
    archive.BeginRead();
    model.Serialize(&archive);
    EXPECT_FALSE(archive.HasFailed());
    EXPECT_EQ(archive.position, bytes.size()) << "the section is read to its end";
}

// A running engine: steam raised, throttle open, the starter turning it over until it runs.
void StartEngine(EngineRig& rig) {
    rig.OpenUp();
    rig.Run(3.0);
    rig.Input().starter = 1.0;
    rig.Run(5.0);
}

// Moves the model into a fresh rig, whose solver starts cold as a loaded model's does.
void MoveModel(EngineRig& from, EngineRig& to) {
    const EngineInput input = from.Input();
    from.model->DetachFrom(&from.system);
    to.model->DetachFrom(&to.system);
    from.model.swap(to.model);
    from.model->AttachTo(&from.system);
    to.model->AttachTo(&to.system);
    to.Input() = input;
    to.samples = from.samples;
    to.stateTimer = from.stateTimer;
}

// What the save leaves out by design: the noise generators, the exhaust volume, the whistle resonators, the
// solver's forces of the last step and the starter's sound state. Copied, so that everything else is checked
// bit for bit.
void CopyUnsavedState(const Varnholt& from, Varnholt& to) {
    to.random = from.random;
    to.volumes[Varnholt::kExhaust] = from.volumes[Varnholt::kExhaust];
    std::copy(std::begin(from.whistle), std::end(from.whistle), std::begin(to.whistle));
    std::copy(std::begin(from.jointLoads), std::end(from.jointLoads), std::begin(to.jointLoads));
    const qor_scs::Constraint* sources[] = {&from.pistonGuide, &from.reverserPivot, &from.links[0], &from.links[1],
                                            &from.links[2],    &from.links[3],      &from.links[4], &from.links[5]};
    qor_scs::Constraint* targets[] = {&to.pistonGuide, &to.reverserPivot, &to.links[0], &to.links[1],
                                      &to.links[2],    &to.links[3],      &to.links[4], &to.links[5]};
    for (int i = 0; i < 8; ++i) {
        std::memcpy(targets[i]->forceX, sources[i]->forceX, sizeof sources[i]->forceX);
        std::memcpy(targets[i]->forceY, sources[i]->forceY, sizeof sources[i]->forceY);
    }
    const StarterMotor& a = from.starter;
    StarterMotor& b = to.starter;
    b.random = a.random;
    b.crackle = a.crackle;
    b.whine[0] = a.whine[0];
    b.whine[1] = a.whine[1];
    b.clunk[0] = a.clunk[0];
    b.clunk[1] = a.clunk[1];
    b.torqueFollower = a.torqueFollower;
    b.speedFollower = a.speedFollower;
    b.load = a.load;
    b.smoothedLoad = a.smoothedLoad;
    b.phase = a.phase;
    b.soundSource = a.soundSource;
}

} // namespace

TEST(VarnholtSave, RestoredEngineRunsOnAsTheOriginal) {
    EngineSoundRig first;
    StartEngine(first);
    ASSERT_GT(std::fabs(first.model->bodies[Varnholt::kCrank].angularVelocity), 5.0) << "the engine runs";

    EngineSoundRig restored;
    Load(*restored.model, Save(*first.model));
    EngineSoundRig original;
    MoveModel(first, original);
    CopyUnsavedState(*original.model, *restored.model);
    restored.Input() = original.Input();
    restored.samples = original.samples;
    restored.stateTimer = original.stateTimer;
    ASSERT_EQ(Save(*original.model), Save(*restored.model));

    double worstChannel = 0.0;
    double loudest = 0.0;
    std::array<std::array<double, 5>, 9> originalSound{};
    for (int samples = 0; samples < 10000; samples += 9) {
        int i = 0;
        original.StepWithSound([&](const std::array<double, 5>& c) { originalSound[i++] = c; });
        i = 0;
        restored.StepWithSound([&](const std::array<double, 5>& c) {
            for (int k = 0; k < 2; ++k) {
                worstChannel = std::max(worstChannel, std::fabs(originalSound[i][k] - c[k]));
                loudest = std::max(loudest, std::fabs(originalSound[i][k]));
            }
            ++i;
        });
    }
    const Varnholt& a = *original.model;
    const Varnholt& b = *restored.model;
    for (int i = 0; i < Varnholt::kBodyCount; ++i) {
        EXPECT_NEAR(a.bodies[i].positionX, b.bodies[i].positionX, 1e-12) << "body " << i;
        EXPECT_NEAR(a.bodies[i].positionY, b.bodies[i].positionY, 1e-12) << "body " << i;
        EXPECT_NEAR(a.bodies[i].angle, b.bodies[i].angle, 1e-9) << "body " << i;
    }
    for (int v = 0; v < Varnholt::kVolumeCount; ++v) {
        EXPECT_NEAR(a.volumes[v].Pressure(), b.volumes[v].Pressure(), 1e-9 * a.volumes[v].Pressure()) << "volume " << v;
    }
    EXPECT_GT(loudest, 0.0) << "the engine is heard";
    EXPECT_LE(worstChannel, 1e-9 * loudest) << "both render the same sound";
}

TEST(VarnholtSave, OlderArchivesKeepTheFieldsTheyLack) {
    struct Case {
        int32_t version;
        bool waterFed;
        bool jointNoise;
    };
    const Case cases[] = {{68, false, false}, {69, false, true}, {82, true, true}, {102, true, true}};
    for (const Case& c : cases) {
        Varnholt saved;
        saved.waterFed = 0.25;
        saved.sound.mechanismNoise.target[2] = 42.0;
        saved.lastWrapDirection = -1;
        saved.parameters.heatLossCoefficient = 0.03;
        saved.parameters.waterReserve = 0.0004;
        const std::vector<uint8_t> bytes = Save(saved, c.version);

        Varnholt loaded;
        loaded.waterFed = 7.0;
        loaded.sound.mechanismNoise.target[2] = 9.0;
        loaded.parameters.heatLossCoefficient = 0.02;
        loaded.parameters.waterReserve = 0.0003;
        Load(loaded, bytes);
        EXPECT_EQ(loaded.waterFed, c.waterFed ? 0.25 : 7.0) << c.version;
        EXPECT_EQ(loaded.sound.mechanismNoise.target[2], c.jointNoise ? 42.0 : 9.0) << c.version;
        EXPECT_EQ(loaded.lastWrapDirection, -1) << "a reverse run stays reverse";
        // Neither is in the save at any version: the campaign sets both itself, and a load leaves them alone.
        EXPECT_EQ(loaded.parameters.heatLossCoefficient, 0.02) << c.version;
        EXPECT_EQ(loaded.parameters.waterReserve, 0.0003) << c.version;
    }
}

// A sediment forming in play, from the lightest the boiler heats on its own to well past a milligram, comes back as
// it was saved, the whole section with it; a lighter one loads as none.
TEST(VarnholtSave, APlaySedimentReloadsAsSaved) {
    struct Case {
        double saved;  // kg
        double loaded; // kg
    };
    const Case cases[] = {{varnholt::kLightestHeatedSediment, varnholt::kLightestHeatedSediment},
                          {5e-7, 5e-7},
                          {1e-5, 1e-5},
                          {0.99 * varnholt::kLightestHeatedSediment, 0.0},
                          {std::numeric_limits<double>::denorm_min(), 0.0}};
    for (const Case& c : cases) {
        EngineRig rig;
        rig.OpenUp();
        rig.model->sedimentMass = c.saved;
        rig.Step(); // water levels and the sediment's temperature as the running engine keeps them
        ASSERT_EQ(rig.model->sedimentMass, c.saved);
        const std::vector<uint8_t> bytes = Save(*rig.model);

        Varnholt loaded;
        Load(loaded, bytes);
        EXPECT_EQ(loaded.sedimentMass, c.loaded) << c.saved << " kg";
        if (c.loaded == c.saved) {
            EXPECT_TRUE(Save(loaded) == bytes) << c.saved << " kg saved again";
        }
    }
}

// Each row: a field, the value saved, the value loaded. Non-finite values that would leave the engine
// dangerous load as constructed; masses and time constants that divide stay positive.
TEST(VarnholtSave, LoadedValuesAreClampedAndDefaulted) {
    struct Case {
        const char* name;
        double* (*field)(Varnholt&);
        double saved;
        double loaded;
    };
    const Case cases[] = {
        {"flywheel mass", [](Varnholt& m) { return &m.parameters.flywheelMass; }, 150.0, 100.0},
        {"flywheel mass", [](Varnholt& m) { return &m.parameters.flywheelMass; }, kNaN, 5.0},
        {"flywheel mass", [](Varnholt& m) { return &m.parameters.flywheelMass; }, 0.0, 0.01},
        {"piston mass", [](Varnholt& m) { return &m.parameters.pistonMass; }, 0.0, 0.0001},
        {"piston mass", [](Varnholt& m) { return &m.parameters.pistonMass; }, kNaN, 0.004},
        {"burner rise time", [](Varnholt& m) { return &m.parameters.burnerRiseTime; }, 0.0, 1e-6},
        {"burner fall time", [](Varnholt& m) { return &m.parameters.burnerFallTime; }, kNaN, 0.005},
        {"current throttle", [](Varnholt& m) { return &m.current.throttle; }, kNaN, 1.0},
        {"target throttle", [](Varnholt& m) { return &m.target.throttle; }, kNaN, 1.0},
        {"target throttle", [](Varnholt& m) { return &m.target.throttle; }, -3.0, 0.0},
        {"boiler integrity", [](Varnholt& m) { return &m.boilerIntegrity; }, kNaN, 1.0},
        {"burst rating", [](Varnholt& m) { return &m.parameters.burstRating; }, kNaN, 2068426.4368528735},
        {"damage temperature", [](Varnholt& m) { return &m.parameters.damageTemperature; }, kNaN, 773.15},
        {"water moles", [](Varnholt& m) { return &m.waterMoles; }, kNaN, 0.11101687012358397},
        {"water moles", [](Varnholt& m) { return &m.waterMoles; }, -1.0, 0.0},
        {"seal condition", [](Varnholt& m) { return &m.pistonSealCondition; }, kNaN, 1.0},
        {"seal wear rate", [](Varnholt& m) { return &m.parameters.sealWearRate; }, kNaN, 0.0},
        {"pressure target", [](Varnholt& m) { return &m.target.pressureTarget; }, 3e6, 2413164.1763283527},
        {"reverser", [](Varnholt& m) { return &m.current.reverser; }, -2.0, -1.0},
        {"burner power", [](Varnholt& m) { return &m.parameters.burnerPower; }, 5000.0, 1000.0},
        {"starter direction", [](Varnholt& m) { return &m.starter.direction; }, 1e10, 1.0},
        {"starter timer", [](Varnholt& m) { return &m.starter.timer; }, 1e10, 0.1},
        // A lost pump rating falls back to the pump's own instead of stopping the pump for good.
        {"pump flow constant", [](Varnholt& m) { return &m.feedPump.flowConstant; }, kNaN, 0.005},
        // What the modes read or count on: the fuel the strongest burner burns in demon mode at most, totals that
        // only grow from 0, and the speed gauge's top.
        {"fuel rate", [](Varnholt& m) { return &m.fuelRate; }, DBL_MAX, 3.0 * 1000.0 / 5.03e7},
        {"fuel burned", [](Varnholt& m) { return &m.fuelBurned; }, -DBL_MAX, 0.0},
        {"water fed", [](Varnholt& m) { return &m.waterFed; }, -1.0, 0.0},
        {"maximum speed", [](Varnholt& m) { return &m.maximumSpeed; }, DBL_MAX, 733.038285},
        {"exhaust running time", [](Varnholt& m) { return &m.exhaustRunningTime; }, -DBL_MAX, 0.0},
    };
    for (const Case& c : cases) {
        Varnholt saved;
        *c.field(saved) = c.saved;
        const std::vector<uint8_t> bytes = Save(saved);
        Varnholt loaded;
        Load(loaded, bytes);
        EXPECT_EQ(*c.field(loaded), c.loaded) << c.name << " saved as " << c.saved;
    }
}

// A save with every divisor at its worst still gives a mechanism and a steam circuit that stay finite.
TEST(VarnholtSave, HostileValuesCannotBreakTheEngine) {
    Varnholt saved;
    saved.parameters.pistonMass = 0.0;
    saved.parameters.pistonExtraMass = 0.0;
    saved.parameters.flywheelMass = 0.0;
    saved.parameters.burnerRiseTime = 0.0;
    saved.parameters.burnerFallTime = -1.0;
    for (int v = 0; v < Varnholt::kExhaust; ++v) {
        saved.volumes[v].volume = 0.0;
    }
    const std::vector<uint8_t> bytes = Save(saved);

    EngineRig rig;
    Load(*rig.model, bytes);
    rig.Input().heat = 1.0;
    rig.Input().throttle = 0.0;
    rig.Input().starter = 1.0;
    rig.Run(0.5);
    const Varnholt& m = *rig.model;
    for (const qor_scs::RigidBody& body : m.bodies) {
        EXPECT_TRUE(std::isfinite(body.positionY) && std::isfinite(body.angle) && std::isfinite(body.angularVelocity));
    }
    for (int v = 0; v < Varnholt::kVolumeCount; ++v) {
        EXPECT_TRUE(std::isfinite(m.volumes[v].Pressure())) << "volume " << v;
    }
}

// Each row plants one extreme value the archive accepts for its field (with, for some, more of the record
// planted alongside); the loaded engine, fired and cranked, runs a simulated second (a row may ask for longer, for
// the throttle shut, or for its gases and sediment checked at every step) with every body finite and its water,
// pressures and temperatures physical.
TEST(VarnholtSave, ExtremeValuesTheArchiveAcceptsStayPhysical) {
    using Field = double* (*)(Varnholt&);
    constexpr double kMax = std::numeric_limits<double>::max();
    constexpr double kDenormal = std::numeric_limits<double>::denorm_min();
    struct Case {
        const char* name;
        Field field;
        double value;
        void (*alsoPlant)(Varnholt&) = nullptr;
        bool autoFill = true;     // off: the water stays as loaded
        bool throttleOpen = true; // shut: the boiler keeps its own gas
        double seconds = 1.0;     // simulated
        // Gases and sediment checked at every step: a runaway with next to no heat capacity swings through 0 K from
        // one sample to the next, and may land on a physical value at the end.
        bool everyStep = false;
    };
    const Field crankSpeed = [](Varnholt& m) { return &m.bodies[Varnholt::kCrank].angularVelocity; };
    const Field boilerMoles = [](Varnholt& m) { return &m.volumes[Varnholt::kBoilerSteam].moles; };
    const Field boilerVolume = [](Varnholt& m) { return &m.volumes[Varnholt::kBoilerSteam].volume; };
    const Field cylinderMoles = [](Varnholt& m) { return &m.volumes[Varnholt::kCylinder].moles; };
    const Field cylinderVolume = [](Varnholt& m) { return &m.volumes[Varnholt::kCylinder].volume; };
    const Field reliefVelocity = [](Varnholt& m) { return &m.reliefValve.velocity; };
    const Field waterMoles = [](Varnholt& m) { return &m.waterMoles; };
    const Case cases[] = {
        {"crank speed", crankSpeed, kMax},
        {"crank speed", crankSpeed, -kMax},
        {"crank previous speed", [](Varnholt& m) { return &m.bodies[Varnholt::kCrank].previousAngularVelocity; }, kMax},
        {"sheave speed", [](Varnholt& m) { return &m.bodies[Varnholt::kSheave].angularVelocity; }, -kMax},
        {"piston velocity", [](Varnholt& m) { return &m.bodies[Varnholt::kPiston].velocityY; }, 1e200},
        {"valve previous velocity", [](Varnholt& m) { return &m.bodies[Varnholt::kSlideValve].previousVelocityX; },
         -1e300},
        {"piston position", [](Varnholt& m) { return &m.bodies[Varnholt::kPiston].positionY; }, 1e300},
        {"rod position", [](Varnholt& m) { return &m.bodies[Varnholt::kConnectingRod].previousPositionX; }, -kMax},
        {"crank angle", [](Varnholt& m) { return &m.bodies[Varnholt::kCrank].angle; }, 1e300},
        {"crank previous angle", [](Varnholt& m) { return &m.bodies[Varnholt::kCrank].previousAngle; }, -kMax},
        {"starter rotor speed", [](Varnholt& m) { return &m.starter.body.angularVelocity; }, kMax},
        {"firebox heat", [](Varnholt& m) { return &m.fireboxHeatContent; }, kMax},
        {"firebox heat", [](Varnholt& m) { return &m.fireboxHeatContent; }, -kMax},
        {"water moles", waterMoles, kMax},
        {"water moles", waterMoles, kDenormal},
        {"water energy", [](Varnholt& m) { return &m.waterEnergy; }, kMax},
        {"water energy", [](Varnholt& m) { return &m.waterEnergy; }, -kMax},
        {"boiler gas energy", [](Varnholt& m) { return &m.volumes[Varnholt::kBoilerSteam].energy; }, kMax},
        {"boiler gas moles", boilerMoles, kDenormal},
        {"boiler gas moles", boilerMoles, 1e100},
        {"boiler gas volume", boilerVolume, kDenormal},
        {"boiler gas volume", boilerVolume, 1e100},
        {"boiler gas momentum", [](Varnholt& m) { return &m.volumes[Varnholt::kBoilerSteam].momentumX; }, 1e200},
        {"pipe gas energy", [](Varnholt& m) { return &m.volumes[Varnholt::kSteamPipe].energy; }, kMax},
        {"pipe gas moles", [](Varnholt& m) { return &m.volumes[Varnholt::kSteamPipe].moles; }, kDenormal},
        {"cylinder gas moles", cylinderMoles, kMax},
        {"cylinder gas moles", cylinderMoles, kDenormal},
        {"cylinder gas volume", cylinderVolume, kDenormal},
        {"cylinder gas volume", cylinderVolume, kMax},
        {"cylinder gas momentum", [](Varnholt& m) { return &m.volumes[Varnholt::kCylinder].momentumY; }, -kMax},
        {"whistle gas energy", [](Varnholt& m) { return &m.volumes[Varnholt::kWhistleChamber].energy; }, 1e100},
        {"whistle gas momentum", [](Varnholt& m) { return &m.volumes[Varnholt::kWhistleChamber].momentumX; }, kMax},
        {"relief velocity", reliefVelocity, kMax},
        {"relief velocity", reliefVelocity, -kMax},
        {"relief position", [](Varnholt& m) { return &m.reliefValve.position; }, -kMax},
        {"relief leftover time", [](Varnholt& m) { return &m.reliefValve.leftoverTime; }, kMax},
        {"pump flow constant", [](Varnholt& m) { return &m.feedPump.flowConstant; }, kMax},
        {"pump drain state", [](Varnholt& m) { return &m.feedPump.drainState; }, -kMax},
        {"burst intensity", [](Varnholt& m) { return &m.burstIntensity; }, kMax},
        {"sediment mass", [](Varnholt& m) { return &m.sedimentMass; }, kDenormal},
        {"sediment mass", [](Varnholt& m) { return &m.sedimentMass; }, 1.0},
        // Moles with next to no energy: the temperature they make divides to NaN unless held to physical ones.
        {"boiler gas energy", [](Varnholt& m) { return &m.volumes[Varnholt::kBoilerSteam].energy; }, 1e-300},
        {"cylinder gas energy", [](Varnholt& m) { return &m.volumes[Varnholt::kCylinder].energy; }, kDenormal},
        {"boiler integrity", [](Varnholt& m) { return &m.boilerIntegrity; }, -5.0},
        {"boiler integrity", [](Varnholt& m) { return &m.boilerIntegrity; }, -1e300},
        {"boiler integrity", [](Varnholt& m) { return &m.boilerIntegrity; }, kMax},
        // A boiler left all but empty: next to no water, no gas in the boiler or the pipe and a trace in the
        // cylinder. Moles this few have next to no heat capacity, and the burner's heat overshoots every step.
        {"water moles, the circuit all but empty", waterMoles, 1e-307,
         [](Varnholt& m) {
             m.volumes[Varnholt::kBoilerSteam].moles = 0.0;
             m.volumes[Varnholt::kSteamPipe].moles = 0.0;
             m.volumes[Varnholt::kCylinder].moles = 1e-18;
             m.volumes[Varnholt::kAtmosphere].moles = 1e-18;
         },
         false},
        // Every gas at one of its own bounds; five seconds with the throttle shut, through which the pipe's gas would
        // fill the boiler.
        {"boiler gas at its floor in the least steam space, the vessel empty", boilerVolume,
         varnholt::kMinimumSteamSpace, PlantGasFloorBesideAnEmptyVessel, false, false, 5.0, true},
        {"dissolved minerals in a trace of water over a bare bottom, uninsulated",
         [](Varnholt& m) { return &m.dissolvedMinerals; }, 8.2e-16, PlantMineralsInATraceOfWater, false, false, 5.0,
         true},
        {"the lightest sediment kept, cold in a trace of water, uninsulated",
         [](Varnholt& m) { return &m.sedimentMass; }, varnholt::kLightestHeatedSediment,
         PlantLightestSedimentColdInATraceOfWater, false, false, 5.0, true},
    };
    for (const Case& c : cases) {
        Varnholt saved;
        *c.field(saved) = c.value;
        if (c.alsoPlant != nullptr) {
            c.alsoPlant(saved);
        }
        const std::vector<uint8_t> bytes = Save(saved);

        EngineRig rig;
        Load(*rig.model, bytes);
        EXPECT_TRUE(rig.model->boilerIntegrity >= 0.0 && rig.model->boilerIntegrity <= 1.0) << c.name << " " << c.value;
        for (int v = 0; v < Varnholt::kVolumeCount; ++v) {
            const GasSystem& gas = rig.model->volumes[v];
            EXPECT_TRUE(gas.moles == 0.0 || gas.Temperature() >= 40.0) << c.name << " " << c.value << " volume " << v;
        }
        rig.OpenUp();
        rig.Input().flags[kFlagAutoFill] = c.autoFill ? 1 : 0;
        rig.Input().throttle = c.throttleOpen ? 0.0 : 1.0;
        rig.Input().starter = 1.0;
        const Varnholt& m = *rig.model;
        if (c.everyStep) {
            const long steps = std::lround(c.seconds / EngineRig::kPhysicsStep);
            long step = 0;
            for (; step < steps && BoilerIsPhysical(m); ++step) {
                rig.Step();
            }
            EXPECT_TRUE(BoilerIsPhysical(m)) << c.name << " " << c.value << " after " << step << " steps";
        } else {
            rig.Run(c.seconds);
        }
        for (const qor_scs::RigidBody& body : m.bodies) {
            ASSERT_TRUE(std::isfinite(body.positionX) && std::isfinite(body.positionY) && std::isfinite(body.angle) &&
                        std::isfinite(body.velocityX) && std::isfinite(body.velocityY) &&
                        std::isfinite(body.angularVelocity))
                << c.name << " " << c.value;
        }
        for (int v = 0; v < Varnholt::kVolumeCount; ++v) {
            const GasSystem& gas = m.volumes[v];
            EXPECT_TRUE(gas.moles >= 0.0 && std::isfinite(gas.moles)) << c.name << " " << c.value << " volume " << v;
            EXPECT_TRUE(gas.Pressure() >= 0.0 && gas.Pressure() < 1e8) << c.name << " " << c.value << " volume " << v;
            EXPECT_TRUE(gas.Temperature() >= 0.0 && gas.Temperature() < 1e5)
                << c.name << " " << c.value << " volume " << v;
        }
        EXPECT_TRUE(m.waterMoles >= 0.0 && m.WaterVolume() <= m.VesselCapacity()) << c.name << " " << c.value;
        // Without water the gauge reads the steam's temperature, checked above.
        EXPECT_TRUE(m.WaterMass() < 1e-9 || (m.WaterTemperature() >= 273.15 && m.WaterTemperature() <= 573.15))
            << c.name << " " << c.value;
    }
}

namespace {

// A running engine's save with bytes inserted or removed part-way, every later field shifted: the read either runs
// out (the mode manager refuses such a save) or the loaded engine stays finite and physical for ten simulated
// seconds with the burner up and the starter held.
TEST(VarnholtSave, ShiftedRecordsLoadRefusedOrStayPhysical) {
    EngineRig running;
    StartEngine(running);
    const std::vector<uint8_t> whole = Save(*running.model);
    int refused = 0;
    for (const double at : {0.02, 0.1, 0.25, 0.4, 0.55, 0.7, 0.85}) {
        for (const int shift : {-9, -3, -1, 2, 5}) {
            const std::vector<uint8_t> bytes = ShiftedRecord(whole, at, shift, uint8_t{0x3C});
            Serializer archive;
            archive.SetData(bytes.data(), bytes.size());
            archive.BeginRead();
            EngineRig rig;
            rig.model->Serialize(&archive);
            if (archive.HasFailed()) {
                ++refused;
                continue;
            }
            rig.OpenUp();
            rig.Input().starter = 1.0;
            rig.Run(10.0);
            const Varnholt& m = *rig.model;
            for (const qor_scs::RigidBody& body : m.bodies) {
                ASSERT_TRUE(std::isfinite(body.positionX) && std::isfinite(body.positionY) &&
                            std::isfinite(body.angle) && std::isfinite(body.angularVelocity))
                    << "shift " << shift << " at " << at;
            }
            for (int v = 0; v < Varnholt::kVolumeCount; ++v) {
                const GasSystem& gas = m.volumes[v];
                ASSERT_TRUE(gas.moles >= 0.0 && std::isfinite(gas.energy) && gas.Pressure() >= 0.0 &&
                            gas.Pressure() < 1e8 && gas.Temperature() >= 0.0 && gas.Temperature() < 1e5)
                    << "shift " << shift << " at " << at << " volume " << v;
            }
            ASSERT_TRUE(m.boilerIntegrity >= 0.0 && m.boilerIntegrity <= 1.0);
        }
    }
    std::printf("%d of 35 shifted saves refused\n", refused);
}

} // namespace
