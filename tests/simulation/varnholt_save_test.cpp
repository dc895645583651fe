// The engine model's save section: a running engine saved and loaded into a fresh model runs on exactly as the
// original; version gates; clamps and the safe defaults of non-finite values; hostile values that must not
// break the mechanism.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "app/serializer.h"
#include "engine_sound_rig.h"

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
    EngineInput& input = rig.Input();
    input.heat = 1.0;
    input.throttle = 0.0;
    input.reverser = 1.0;
    input.reliefSetting = 0.5;
    input.flags[kFlagAutoFill] = 1;
    rig.Run(3.0);
    input.starter = 1.0;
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
