// Cold start of the whole engine model: burner on, throttle open, a short crank to get it going, then two
// simulated minutes of running; and the same run checked for allocations per step.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

#include "engine_rig.h"

namespace {

std::atomic<long> allocationCount{0};

// Every number the model keeps is finite, and no volume, amount or mass is negative.
::testing::AssertionResult PhysicallySound(const Varnholt& m) {
    for (int v = 0; v < Varnholt::kVolumeCount; ++v) {
        const GasSystem& gas = m.volumes[v];
        if (!std::isfinite(gas.moles) || !std::isfinite(gas.energy) || !std::isfinite(gas.volume) || gas.moles < 0.0 ||
            gas.energy < 0.0 || !(gas.volume > 0.0)) {
            return ::testing::AssertionFailure()
                   << "gas volume " << v << ": n " << gas.moles << ", E " << gas.energy << ", V " << gas.volume;
        }
    }
    for (const qor_scs::RigidBody& body : m.bodies) {
        if (!std::isfinite(body.positionX) || !std::isfinite(body.positionY) || !std::isfinite(body.angle) ||
            !std::isfinite(body.angularVelocity)) {
            return ::testing::AssertionFailure() << "body " << body.index << " is not finite";
        }
    }
    const double values[] = {m.waterMoles,         m.sedimentMass,     m.dissolvedMinerals, m.WaterTemperature(),
                             m.fireboxHeatContent, m.BoilerPressure(), m.filterLoad};
    for (double value : values) {
        if (!std::isfinite(value) || value < 0.0) {
            return ::testing::AssertionFailure() << "boiler value " << value;
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace

// Counting replacements of the plain allocation functions for this test executable. The frees are kept out of
// line so the compiler does not pair them with the inlined allocation of a caller and warn about a mismatch.
void* operator new(std::size_t size) {
    allocationCount.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

TEST(VarnholtScenario, ColdStartRunsForTwoMinutes) {
    EngineRig rig;
    Varnholt& m = *rig.model;
    rig.OpenUp();
    const double coldPressure = m.BoilerPressure();
    rig.Run(5.0);
    EXPECT_GT(m.BoilerPressure(), coldPressure + 100000.0) << "the burner raises steam";
    EXPECT_EQ(m.revolutions, 0) << "the crank waits on its dead centre";

    rig.Crank(0.5, 0.05);

    const long allocationsBefore = allocationCount.load();
    for (int second = 0; second < 115; ++second) {
        rig.Run(1.0);
        ASSERT_TRUE(PhysicallySound(m)) << "after " << second + 5.5 << " s";
    }
    EXPECT_EQ(allocationCount.load(), allocationsBefore) << "stepping the engine allocates nothing";

    const double gauge = m.BoilerPressure() - 101325.0;
    EXPECT_GT(gauge, 100.0 * 6894.757) << "steam pressure holds";
    EXPECT_LT(gauge, 180.0 * 6894.757) << "the relief valve set to 150 psi keeps it down";
    EXPECT_GT(std::fabs(m.bodies[Varnholt::kCrank].angularVelocity), 10.0) << "the engine keeps running";
    EXPECT_GT(m.revolutions, 500);
    EXPECT_GT(m.exhaustPerRevolution, 0.0);
    EXPECT_GT(m.fuelBurned, 0.0);
    EXPECT_NEAR(m.WaterMass(), 0.01, 0.002) << "auto-fill keeps the water";

    const EngineState& state = m.stateChannel.InterpolatedRecord();
    EXPECT_NEAR(state.boilerPressure, m.BoilerPressure(), 0.05 * m.BoilerPressure());
    EXPECT_GT(state.engineSpeed, 10.0);
    EXPECT_GT(state.gasEmission[kOutletExhaust], 0.0);
}

TEST(VarnholtScenario, RunsAreReproducible) {
    const auto run = [](EngineRig& rig) {
        rig.OpenUp();
        rig.Input().reverser = -1.0;
        rig.Run(2.0);
        rig.Crank(0.5, -0.05);
        rig.Run(0.5);
    };
    EngineRig first;
    EngineRig second;
    run(first);
    run(second);
    const Varnholt& a = *first.model;
    const Varnholt& b = *second.model;
    for (int i = 0; i < Varnholt::kBodyCount; ++i) {
        EXPECT_EQ(a.bodies[i].angle, b.bodies[i].angle);
        EXPECT_EQ(a.bodies[i].positionY, b.bodies[i].positionY);
    }
    for (int v = 0; v < Varnholt::kVolumeCount; ++v) {
        EXPECT_EQ(a.volumes[v].energy, b.volumes[v].energy);
        EXPECT_EQ(a.volumes[v].moles, b.volumes[v].moles);
    }
    EXPECT_EQ(a.waterEnergy, b.waterEnergy);
    EXPECT_NE(a.bodies[Varnholt::kCrank].angle, 0.0);
}

TEST(VarnholtScenario, RandomDrawsFollowTheSeededGenerator) {
    auto model = std::make_unique<Varnholt>();
    // The first two outputs of the 32-bit Mersenne twister seeded with 5489, as 27 and 26 high bits.
    const double expected = ((3499211612u >> 5) * 67108864.0 + (581869302u >> 6)) / 9007199254740992.0;
    EXPECT_EQ(model->UniformDraw(), expected);
    for (int i = 0; i < 1000; ++i) {
        const double u = model->UniformDraw();
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
    }
}
