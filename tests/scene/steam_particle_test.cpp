// Steam puffs, the force field and the emission pool: forces, spawn sizes, long frames, budget, pool limits and
// steady-state reuse.
#include "scene/steam_particle.h"
#include "scene/steam_particle_pool.h"
#include "scene_test_support.h"

#include <cmath>
#include <set>

namespace {

using scenetest::SceneFixture;

// A field with two emitters of which the first is a jet of strength 2 at the origin, blowing
// straight up. The puff tests inherit it, so their puffs feel this jet too.
struct ForceFixture : SceneFixture {
    void SetUp() override {
        SceneFixture::SetUp();
        field = root->AddChild<SteamParticleForceField>();
        // The count comes first because it makes the emitter entries that the next lines write to.
        field->SetEmitterCount(2);
        field->emitters[0].strength = 2.0f;
        field->emitters[0].direction = {0.0f, 1.0f, 0.0f, 0.0f};
        field->emitters[0].position = {0.0f, 0.0f, 0.0f, 1.0f};
    }
    SteamParticleForceField* field = nullptr;
};

TEST_F(ForceFixture, JetsPushAwayFromTheirNozzlesOnly) {
    const float buoyancy = SteamParticleForceField::kBuoyancy;
    const float fullJet = 2.0f * 29.69f;
    // The jet weakens with distance by the square of this factor. At 0.01 it is 1 / (1.654 + 1) =
    // 0.377, so the full push of 59.38 drops to about 8.43. Inside the emitter's own box the
    // weakening is left out and the full push applies.
    const float away = 1.0f / (165.4f * 0.01f + 1.0f);
    const struct {
        const char* where;
        koMath::Vector point;
        bool inside;
        float fx, fy;
    } cases[] = {
        {"on the nozzle: along the axis", {0.0f, 0.0f, 0.0f, 1.0f}, false, 0.0f, buoyancy + fullJet},
        {"ahead on the axis", {0.0f, 0.01f, 0.0f, 1.0f}, false, 0.0f, buoyancy + fullJet * away * away},
        {"ahead, inside its own box", {0.0f, 0.01f, 0.0f, 1.0f}, true, 0.0f, buoyancy + fullJet},
        {"behind the nozzle", {0.0f, -0.01f, 0.0f, 1.0f}, false, 0.0f, buoyancy},
        {"square to the axis", {0.01f, 0.0f, 0.0f, 1.0f}, false, 0.0f, buoyancy},
    };
    for (const auto& c : cases) {
        // Behind the nozzle and square to the axis buoyancy alone is left, so a jet pulls nothing
        // in and pushes nothing sideways.
        const koMath::Vector f = field->ForceAt(c.point, 0, c.inside);
        EXPECT_NEAR(f.x, c.fx, 1e-4f) << c.where;
        EXPECT_NEAR(f.y, c.fy, 1e-3f) << c.where;
    }
    field->emitters[0].strength = 0.0f;
    const koMath::Vector still = field->ForceAt({0.3f, 0.2f, 0.0f, 1.0f}, 0, false);
    EXPECT_EQ(still.x, 0.0f);
    EXPECT_FLOAT_EQ(still.y, buoyancy);
}

// Adds puffs under the scene's root and ties each to the field, which a puff needs to find the
// forces on it.
struct PuffFixture : ForceFixture {
    SteamParticle* MakePuff() {
        SteamParticle* puff = root->AddChild<SteamParticle>();
        puff->forceField = field;
        return puff;
    }
};

TEST_F(PuffFixture, SpawnSizeFollowsTheVolume) {
    SteamParticle* puff = MakePuff();
    for (int i = 0; i < 20; ++i) {
        // The volume is that of a sphere of radius 0.001 (4/3 x pi x r cubed). The drawn size
        // varies between one and two times that radius, so the spawn is repeated twenty times; the
        // 0.99999 below allows for float rounding.
        puff->Spawn(4.188790329622343e-9f, 1e-9f, 1.0f, 0.0f, {}, 1);
        EXPECT_GE(puff->radius, 0.001f * 0.99999f);
        EXPECT_LT(puff->radius, 0.002f);
        EXPECT_EQ(puff->drawnRadius, puff->radius);
        EXPECT_FALSE(puff->dead);
        EXPECT_EQ(puff->emitterIndex, 1);
    }
    puff->Spawn(0.0f, 0.0f, 1.0f, 0.0f, {}, 0);
    EXPECT_EQ(puff->Density(), 0.0f) << "a puff without volume has no density, not a NaN";
    // A negative volume has to be taken as none: the radius becomes 0, not the NaN or negative
    // size a root of it could give.
    puff->Spawn(-1.0f, 1.0f, 1.0f, 0.0f, {}, 0);
    EXPECT_EQ(puff->radius, 0.0f);
    EXPECT_EQ(puff->Density(), 0.0f);
}

TEST_F(PuffFixture, LongFramesSimulateAtMostOneSecond) {
    SteamParticle* puff = MakePuff();
    puff->Spawn(1e-9f, 1e-5f, 0.0f, 0.0f, {}, 0);
    puff->targetMass = 0.0f; // absorbed: loses 1.5e-9 per step
    // Two seconds are asked for and one is simulated: 1000 steps of 1.5e-9 take the mass from 1e-5
    // to 8.5e-6. Running both seconds would give 7e-6, far outside the tolerance. The rest of the
    // frame is dropped, so the accumulator keeps less than a step.
    puff->Process(2.0f);
    EXPECT_NEAR(puff->mass, 1e-5f - 1000.0f * 1.5e-9f, 2e-8f);
    EXPECT_LT(puff->accumulator, SteamParticle::kStep);
    // A NaN frame time must not get into the position, where it would stay for good.
    puff->Process(NAN);
    EXPECT_TRUE(std::isfinite(puff->transform.position.y));
}

TEST_F(PuffFixture, PuffsDieWhenEmptyOrRisenAway) {
    SteamParticle* emptied = MakePuff();
    // The mass is worth two steps of 1.5e-9, so once absorbed the puff runs empty well within the
    // ten steps of the 0.01 s frame.
    emptied->Spawn(1e-9f, 3e-9f, 0.0f, 0.0f, {}, 0);
    root->AddChild<SteamParticle>()->Absorb(emptied);
    EXPECT_TRUE(emptied->absorbed);
    emptied->Process(0.01f);
    EXPECT_TRUE(emptied->dead);
    EXPECT_FALSE(emptied->stepped);

    SteamParticle* risen = MakePuff();
    risen->Spawn(1e-9f, 1e-5f, 0.0f, 0.0f, {}, 0);
    // This puff still has its mass, so its height alone has to end it, within a single step.
    risen->transform.SetPosition({0.0f, 1.0005f, 0.0f, 1.0f});
    risen->Process(0.001f);
    EXPECT_TRUE(risen->dead);
}

struct PoolFixture : SceneFixture {
    void SetUp() override {
        SceneFixture::SetUp();
        pool.Initialize(root);
    }
    // Stands in for the engine's vented totals, with half of the volume counted as visible steam.
    // Outlets from 0 up to the given count are filled; the others keep what they had.
    void Vent(double volume, int outlets = 1) {
        for (int j = 0; j < outlets; ++j) {
            state.gasEmission[j] = volume;
            state.visibleSteamEmission[j] = volume * 0.5;
            state.jetSpeed[j] = 1.0;
        }
    }
    void Frame(float dt) {
        // Emission goes first and takes the totals out of the state; the scene's frame then moves
        // the puffs, new ones included.
        pool.EmitSteam(dt, &state);
        RunFrame(dt);
    }
    SteamParticlePool pool;
    EngineState state;
};

TEST_F(PoolFixture, TrimKeepsThePoolAtItsCapFreePuffsFirst) {
    pool.particleEffects = 1.0f;
    for (int i = 0; i < 300; ++i) {
        pool.AcquireSteamParticle();
    }
    for (int i = 0; i < 100; ++i) {
        pool.activeParticles[i]->dead = true;
    }
    std::set<SteamParticle*> living(pool.activeParticles.begin() + 100, pool.activeParticles.end());
    // The cap scales with this setting: 0.25 allows 256 puffs. Of the 300 made, the 100 dead
    // become free, so trimming 44 of those keeps all 200 living. At 0.125 the cap is 128, and then
    // the 56 free and 72 living ones have to go.
    pool.particleEffects = 0.25f;
    pool.RecycleSteamParticles();
    EXPECT_EQ(pool.activeParticles.size() + pool.freeParticles.size(), 256u);
    EXPECT_EQ(pool.activeParticles.size(), 200u) << "free puffs go first";
    for (SteamParticle* puff : pool.activeParticles) {
        EXPECT_FALSE(puff->Deleted);
        EXPECT_TRUE(living.count(puff));
    }
    for (SteamParticle* puff : pool.freeParticles) {
        EXPECT_FALSE(puff->Deleted) << "trimmed puffs have left the lists";
    }
    pool.particleEffects = 0.125f;
    pool.RecycleSteamParticles();
    EXPECT_EQ(pool.freeParticles.size(), 0u);
    EXPECT_EQ(pool.activeParticles.size(), 128u);
    // Trimmed puffs are just marked as deleted until a frame runs, so the number of children is
    // right only after this.
    RunFrame(1.0f / 60.0f); // the deleted puffs are freed without any list still holding them
    EXPECT_EQ(root->children.size(), 1u + 128u);
}

TEST_F(PoolFixture, BudgetAfterAQuietSpellIsOneFrameBurst) {
    pool.particleEffects = 1.0f;
    // Ten quiet seconds at 2000 puffs a second would save up 20000 puffs; the clock is held at 256
    // / 2000 = 0.128 s instead.
    for (int i = 0; i < 600; ++i) {
        Frame(1.0f / 60.0f);
    }
    EXPECT_NEAR(pool.emitClock, 256.0 / 2000.0, 1e-9) << "a quiet spell banks at most one burst";
    Vent(1e-5);
    pool.EmitSteam(1.0f / 60.0f, &state);
    EXPECT_GE(pool.activeParticles.size(), 255u) << "the steam is shared out over one burst";
    EXPECT_LE(pool.activeParticles.size(), 256u);
    EXPECT_LT(pool.emitClock, 2.0 / 60.0);
    Vent(1e-5);
    const size_t before = pool.activeParticles.size();
    pool.EmitSteam(1.0f / 60.0f, &state);
    // A frame earns 2000 / 60, about 33 puffs, and the limit of 70 leaves room for time still on
    // the clock from before.
    EXPECT_LE(pool.activeParticles.size() - before, 70u) << "the next frame spends only its own budget";
}

TEST_F(PoolFixture, RateZeroDropsPendingSteamButJetsStillBlow) {
    pool.particleEffects = 0.0f;
    Vent(1e-8);
    state.jetSpeed[kOutletRelief] = 3.0;
    pool.EmitSteam(1.0f / 60.0f, &state);
    // The steam is discarded, not kept pending, so turning the effects up later cannot release a
    // stored burst.
    EXPECT_EQ(pool.pendingVolume[kOutletExhaust], 0.0);
    EXPECT_EQ(pool.emitClock, 0.0);
    EXPECT_EQ(state.gasEmission[kOutletExhaust], 0.0) << "the vented steam is taken up";
    EXPECT_TRUE(pool.activeParticles.empty());
    EXPECT_FLOAT_EQ(pool.forceField->emitters[kOutletRelief].strength, 3.0f);
    EXPECT_FLOAT_EQ(pool.forceField->emitters[kOutletBurst].strength, 0.0f);
    state.jetSpeed[kOutletBurst] = 1.0;
    pool.EmitSteam(1.0f / 60.0f, &state);
    // The burst outlet blows at five times its jet speed, while the relief outlet above passes its
    // 3 on unchanged.
    EXPECT_FLOAT_EQ(pool.forceField->emitters[kOutletBurst].strength, 5.0f);
}

TEST_F(PoolFixture, BrokenVentedTotalsNeverReachThePuffs) {
    pool.particleEffects = 0.5f;
    // Pending amounts add up over frames, so one NaN or infinity let in would spoil the outlet for
    // good. They are therefore checked for exactly 0 after each bad value.
    for (double bad : {-1e-8, double{NAN}, double{INFINITY}}) {
        state.gasEmission[kOutletDrain] = bad;
        state.visibleSteamEmission[kOutletDrain] = bad;
        pool.EmitSteam(1.0f / 60.0f, &state);
        EXPECT_EQ(pool.pendingVolume[kOutletDrain], 0.0) << bad;
        EXPECT_EQ(pool.pendingMass[kOutletDrain], 0.0) << bad;
    }
    EXPECT_TRUE(pool.activeParticles.empty());
}

TEST_F(PoolFixture, BlowByPuffsStartAtThePiston) {
    pool.particleEffects = 1.0f;
    state.piston.y = 0.01;
    state.gasEmission[kOutletBlowBy] = 1e-8;
    state.visibleSteamEmission[kOutletBlowBy] = 1e-8;
    // 0.01 s at 2000 puffs a second pays for 20, and the frame time of 0 adds no more. The puffs
    // start 0.0025 above the piston's 0.01, spread by up to 0.006 to either side, and share out
    // the whole vented volume.
    pool.emitClock = 0.01; // twenty puffs' budget
    pool.EmitSteam(0.0f, &state);
    ASSERT_EQ(pool.activeParticles.size(), 20u);
    for (SteamParticle* puff : pool.activeParticles) {
        EXPECT_FLOAT_EQ(puff->transform.position.y, 0.0125f);
        EXPECT_LE(std::fabs(puff->transform.position.x - 0.134495f), 0.006f + 1e-6f);
        EXPECT_GT(puff->radius, 0.0f);
        EXPECT_EQ(puff->emitterIndex, kOutletBlowBy);
    }
    EXPECT_NEAR(pool.pendingVolume[kOutletBlowBy], 0.0, 1e-20);
}

TEST_F(PoolFixture, SteadySteamReusesThePoolWithoutAllocating) {
    pool.particleEffects = 0.02f; // 20 puffs, 40 per second from all seven outlets: the pool runs full
    const float dt = 1.0f / 60.0f;
    // Ten seconds of warm-up, so that pool and lists have reached their full size before the
    // figures below are taken.
    for (int i = 0; i < 600; ++i) {
        Vent(2e-8, kOutletCount);
        Frame(dt);
    }
    const int64_t created = pool.created;
    const size_t activeCapacity = pool.activeParticles.capacity();
    const size_t freeCapacity = pool.freeParticles.capacity();
    const size_t children = root->children.size();
    // Fifty more seconds must leave those figures untouched: dead puffs are used again, and
    // neither a new puff nor a larger list is needed.
    for (int i = 0; i < 3000; ++i) {
        Vent(2e-8, kOutletCount);
        Frame(dt);
        ASSERT_LE(pool.activeParticles.size() + pool.freeParticles.size(), 20u);
    }
    EXPECT_EQ(created, pool.Cap()) << "the warm-up filled the pool";
    EXPECT_EQ(pool.created, created) << "no puff made after the pool filled";
    EXPECT_EQ(pool.activeParticles.capacity(), activeCapacity);
    EXPECT_EQ(pool.freeParticles.capacity(), freeCapacity);
    EXPECT_EQ(root->children.size(), children);
    for (SteamParticle* puff : pool.activeParticles) {
        EXPECT_TRUE(std::isfinite(puff->transform.position.x));
        EXPECT_TRUE(std::isfinite(puff->Density()));
    }
}

} // namespace
