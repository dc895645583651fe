// Boiler of the engine model: vessel geometry, flame overlap, the Antoine curves, feed pump, relief valve,
// damage and bursting, minerals and sediment.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "app/serializer.h"
#include "envelope_states.h"
#include "simulation/boiler_geometry.h"
#include "simulation/varnholt.h"
#include "simulation/water_vapor.h"

namespace {

constexpr double kPi = 3.14159265359;
constexpr double kPsi = 6894.757;
constexpr double kSample = 1.0 / 44100.0;

// Fills the boiler's steam space with air at the given absolute pressure and room temperature.
void SetBoilerPressure(Varnholt& model, double pressurePa) {
    model.volumes[Varnholt::kBoilerSteam].Initialize(pressurePa, model.SteamSpaceVolume(), 298.15, {1.0, 0.0}, 5);
}

bool AllFinite(const Varnholt& model) {
    for (const GasSystem& gas : model.volumes) {
        if (!std::isfinite(gas.energy) || !std::isfinite(gas.moles) || !(gas.volume > 0.0)) {
            return false;
        }
    }
    return std::isfinite(model.waterMoles) && std::isfinite(model.waterEnergy) && std::isfinite(model.sedimentMass);
}

} // namespace

TEST(BoilerGeometry, LevelAndVolumeAreInverses) {
    BoilerGeometry g;
    g.Initialize(0.28, 0.038, 0.00257, 0.0104);
    const double a2 = 0.28 * 0.28;
    // Volume below a level: paraboloid up to L/2, the upper paraboloid's complement up to L, then the pipe.
    const auto volumeAt = [&](double h) {
        if (h <= g.height / 2.0) {
            return kPi * a2 * h * h / 2.0;
        }
        if (h <= g.height) {
            return g.vesselVolume - kPi * a2 * (g.height - h) * (g.height - h) / 2.0;
        }
        return g.vesselVolume + kPi * 0.00257 * 0.00257 * (h - g.height);
    };
    for (double h = 0.0; h <= 0.045; h += 0.0005) {
        EXPECT_NEAR(g.LevelForVolume(volumeAt(h)), h, 1e-9) << "level " << h;
    }
    EXPECT_NEAR(g.LevelForVolume(g.vesselVolume / 2.0), g.height / 2.0, 1e-12);
    EXPECT_NEAR(g.LevelForVolume(g.vesselVolume), g.height, 1e-12);
    EXPECT_NEAR(g.WettedWallAt(g.height / 2.0), g.totalWallArea / 2.0, 1e-12);
    EXPECT_EQ(g.WettedWallAt(g.height + 0.001), g.totalWallArea);
}

TEST(BoilerGeometry, CircleOverlap) {
    const double r = 0.01;
    EXPECT_EQ(CircleOverlapArea(r, r, 0.05), 0.0);
    EXPECT_NEAR(CircleOverlapArea(0.03, r, 0.005), kPi * r * r, 1e-15);
    EXPECT_NEAR(CircleOverlapArea(r, r, r), r * r * (2.0 * kPi / 3.0 - std::sqrt(3.0) / 2.0), 1e-12);
    EXPECT_EQ(CircleOverlapArea(0.0, r, r), 0.0) << "a point circle covers nothing";
    EXPECT_EQ(CircleOverlapArea(0.0, r, 0.0), 0.0);
}

TEST(WaterVapor, AntoineCurves) {
    EXPECT_NEAR(WaterVaporPressure(373.15), 101325.0, 300.0);
    EXPECT_NEAR(SaturationTemperature(101325.0), 373.15, 0.05);
    EXPECT_EQ(WaterVaporPressure(274.0), 133.322);
    EXPECT_EQ(SaturationTemperature(600.0), 274.15);
    for (double t : {300.0, 323.15, 373.15, 423.15, 473.15}) {
        EXPECT_NEAR(SaturationTemperature(WaterVaporPressure(t)), t, 1e-6) << t << " K";
    }
    // The two curves meet at the switch.
    EXPECT_NEAR(WaterVaporPressure(273.15 + 108.2663155 - 1e-9), WaterVaporPressure(273.15 + 108.2663155), 1.0);
}

TEST(FeedPump, NoBackflowWithTheDrainClosedAndDrainingWithItOpen) {
    auto model = std::make_unique<Varnholt>();
    FeedPump& pump = model->feedPump;
    SetBoilerPressure(*model, 101325.0 + 300.0 * kPsi); // above the pump's 250 psi
    pump.waterInlet = 1.0;
    pump.Update(kSample);
    EXPECT_EQ(pump.waterFlow, 0.0);

    SetBoilerPressure(*model, 101325.0 + 10.0 * kPsi);
    pump.Update(kSample);
    EXPECT_GT(pump.waterFlow, 0.0);

    model->waterLevel = 0.01985 - 0.0133311 + 0.002; // dip tube covered
    pump.drainSwitch = 1.0;
    for (int i = 0; i < 44100; ++i) {
        pump.Update(kSample);
    }
    EXPECT_NEAR(pump.waterFlow, -0.02, 1e-6);
}

// Closed and drained, the pump's decaying drain state and smoothed flow settle at exactly zero and it moves no
// water; opening the inlet again delivers on the very next sample.
TEST(FeedPump, SettlesAtRestAndDeliversOnTheNextSampleWhenOpened) {
    auto model = std::make_unique<Varnholt>();
    FeedPump& pump = model->feedPump;
    SetBoilerPressure(*model, 101325.0 + 10.0 * kPsi);
    model->waterLevel = 0.01985 - 0.0133311 + 0.002; // dip tube covered
    pump.waterInlet = 1.0;
    pump.drainSwitch = 1.0;
    for (int i = 0; i < 4410; ++i) {
        pump.Update(kSample);
    }
    pump.waterInlet = 0.0;
    pump.drainSwitch = 0.0;
    int settledAfter = -1;
    for (int i = 0; i < 30 * 44100 && settledAfter < 0; ++i) {
        pump.Update(kSample);
        if (pump.drainState == 0.0 && pump.smoothedWaterFlow == 0.0) {
            settledAfter = i;
        }
    }
    ASSERT_GE(settledAfter, 0) << "drain state " << pump.drainState << ", smoothed flow " << pump.smoothedWaterFlow;
    EXPECT_EQ(pump.waterFlow, 0.0);

    pump.waterInlet = 0.5;
    pump.Update(kSample);
    EXPECT_GT(pump.waterFlow, 0.0);
    EXPECT_GT(pump.smoothedWaterFlow, 0.0);
}

TEST(FeedPump, ArchiveKeepsItsStateAndClampsTheDeliveryPressure) {
    auto model = std::make_unique<Varnholt>();
    FeedPump& pump = model->feedPump;
    pump.maximumPressure = 400.0 * kPsi; // beyond the strongest pump's 300 psi
    pump.drainState = 0.25;
    pump.waterInlet = 0.75;
    Serializer writer;
    writer.BeginWrite(0, 102);
    pump.Serialize(&writer);

    auto other = std::make_unique<Varnholt>();
    Serializer reader;
    reader.SetData(writer.Data(), writer.Size());
    reader.BeginRead();
    other->feedPump.Serialize(&reader);
    ASSERT_FALSE(reader.HasFailed());
    EXPECT_NEAR(other->feedPump.maximumPressure, 300.0 * 6894.75478950958, 1e-6);
    EXPECT_EQ(other->feedPump.drainState, 0.25);
    EXPECT_EQ(other->feedPump.waterInlet, 0.75);
    EXPECT_EQ(other->feedPump.flowConstant, 0.005);
}

TEST(ReliefValve, ClosedAtSetPointZeroAndLiftingNearItsPressure) {
    struct Case {
        double setPoint;
        double gaugePsi;
        double lowestLift;
        double highestLift;
    };
    const Case cases[] = {
        {0.0, 400.0, 0.0, 0.0},                            // shut at any pressure
        {0.5, 140.0, 0.0, 0.0},                            // below (1 - 0.5) * 300 psi
        {0.5, 160.0, 0.45, 0.55},                          // half-way through its 20 psi
        {0.5, 180.0, 1.0, 1.0},   {0.05, 300.0, 0.5, 0.5}, // lift limited to 10 * set point
    };
    for (const Case& c : cases) {
        auto model = std::make_unique<Varnholt>();
        model->target.reliefSetting = c.setPoint;
        model->current.reliefSetting = c.setPoint;
        for (int i = 0; i < 44100; ++i) {
            SetBoilerPressure(*model, 101325.0 + c.gaugePsi * kPsi);
            model->AudioSampleStep(kSample, 0.0);
        }
        const double lift = -model->reliefValve.position;
        EXPECT_GE(lift, c.lowestLift - 1e-9) << "set point " << c.setPoint << ", " << c.gaugePsi << " psi";
        EXPECT_LE(lift, c.highestLift + 1e-9) << "set point " << c.setPoint << ", " << c.gaugePsi << " psi";
    }
}

TEST(BoilerDamage, BurstsOnlyWithDamageOnAndAboveTheRating) {
    struct Case {
        uint8_t mortality;
        uint8_t forced;
        double gaugePsi;
        bool bursts;
    };
    const Case cases[] = {
        {0, 0, 1000.0, false},
        {1, 0, 290.0, false},
        {1, 0, 310.0, true},
        {0, 1, 310.0, true},
    };
    for (const Case& c : cases) {
        auto model = std::make_unique<Varnholt>();
        model->mortality = c.mortality;
        model->damageForced = c.forced;
        SetBoilerPressure(*model, 101325.0 + c.gaugePsi * kPsi);
        model->AudioSampleStep(kSample, 0.0);
        EXPECT_EQ(model->burst != 0, c.bursts) << c.gaugePsi << " psi";
        EXPECT_EQ(model->BurstPressure(), c.bursts ? 0.0 : 2068426.4368528735);
        if (c.bursts) {
            EXPECT_GT(model->burstIntensity, 0.99);
        }
    }
}

TEST(BoilerDamage, OverheatedSteamWearsIntegrityOnlyWithDamageOn) {
    for (uint8_t forced : {0, 1}) {
        auto model = std::make_unique<Varnholt>();
        model->damageForced = forced;
        for (int i = 0; i < 100; ++i) {
            model->volumes[Varnholt::kBoilerSteam].Initialize(101325.0, model->SteamSpaceVolume(), 900.0, {1.0, 0.0},
                                                              5);
            model->AudioSampleStep(kSample, 0.0);
        }
        if (forced != 0) {
            EXPECT_LT(model->boilerIntegrity, 1.0);
        } else {
            EXPECT_EQ(model->boilerIntegrity, 1.0);
        }
    }
}

TEST(BoilerMinerals, DepositionNeverExceedsTheDissolvedMinerals) {
    auto model = std::make_unique<Varnholt>();
    model->waterMoles = 0.001 / 0.01801528; // 1 g
    model->dissolvedMinerals = 0.0002;      // concentration 0.2
    model->AudioSampleStep(kSample, 0.0);
    EXPECT_GE(model->dissolvedMinerals, 0.0);
    EXPECT_GT(model->sedimentMass, 0.0);
    EXPECT_LE(model->sedimentMass + model->dissolvedMinerals, 0.0002 + 1e-15);
}

TEST(BoilerMinerals, SedimentNeverFillsTheVessel) {
    auto model = std::make_unique<Varnholt>();
    model->waterMoles = 0.05 / 0.01801528; // 50 g, more than the vessel holds
    model->dissolvedMinerals = 0.5;
    model->target.heat = 1.0;
    for (int i = 0; i < 4410; ++i) {
        model->AudioSampleStep(kSample, 0.0);
    }
    EXPECT_LE(model->sedimentMass, model->MaximumSedimentMass());
    EXPECT_GT(model->SteamSpaceVolume(), 0.0);
    EXPECT_GT(model->volumes[Varnholt::kBoilerSteam].volume, 0.0);
    EXPECT_GT(model->BoilerPressure(), 0.0);
    EXPECT_TRUE(AllFinite(*model));

    model->sedimentMass = 2.0; // set from outside beyond what the vessel holds
    for (int i = 0; i < 4410; ++i) {
        model->AudioSampleStep(kSample, 0.0);
    }
    EXPECT_GT(model->volumes[Varnholt::kBoilerSteam].volume, 0.0);
    EXPECT_GT(model->BoilerPressure(), 0.0);
    EXPECT_TRUE(std::isfinite(model->BoilerPressure()));
    EXPECT_TRUE(AllFinite(*model));
}

// Overflowing clean water through a boiler filled with contaminated water thins its minerals without end (seven
// minutes take 8.7e-6 kg down to 5e-16 kg); the last drops of it, boiled away, precipitate them all at once. The
// sediment they make keeps a physical temperature through a second of full burner, with and without insulation.
TEST(BoilerMinerals, AFlushedBoilerBoiledDryLeavesASedimentThatStaysPhysical) {
    for (const double insulation : {0.0, 0.95}) {
        for (const double minerals : {1e-17, 5e-16}) {
            auto model = std::make_unique<Varnholt>();
            model->waterMoles = 1e-10;
            model->dissolvedMinerals = minerals;
            model->parameters.boilerInsulation = insulation;
            model->target.heat = 1.0;
            int sample = 0;
            for (; sample < 44100 && BoilerIsPhysical(*model); ++sample) {
                model->AudioSampleStep(kSample, 0.0);
            }
            EXPECT_TRUE(BoilerIsPhysical(*model)) << minerals << " kg at insulation " << insulation << ": "
                                                  << model->sedimentTemperature << " K after " << sample << " samples";
            EXPECT_EQ(model->sedimentMass, minerals) << "all of it precipitated";
        }
    }
}

TEST(BoilerWater, AutoFillTopsUpToTenGramsAndOverflowRaisesTheFlag) {
    auto model = std::make_unique<Varnholt>();
    model->autoFill = 1;
    model->waterMoles = 0.5;
    model->AudioSampleStep(kSample, 0.0);
    EXPECT_NEAR(model->waterMoles, 0.5 + 1e-5, 1e-9);
    for (int i = 0; i < 10000; ++i) {
        model->AudioSampleStep(kSample, 0.0);
    }
    EXPECT_NEAR(model->waterMoles, 0.5550843506179199, 1e-9);

    auto full = std::make_unique<Varnholt>();
    full->waterMoles = 0.2 / 0.01801528; // 200 g
    full->AudioSampleStep(kSample, 0.0);
    EXPECT_EQ(full->overflowFlag, 1.0);
    EXPECT_NEAR(full->BoilerFillVolume(), 0.998 * full->VesselCapacity(), 1e-12);
}

// 20 g of water pushed out through the open drain by 30 psi for two seconds: without a reserve it drains down to
// the pump's dip tube (about 6 g); a reserve of 10 g is left in the boiler.
TEST(BoilerWater, TheDrainLeavesTheWaterReserve) {
    struct Case {
        double reserveKg;
        double lowestKg;
        double highestKg;
    };
    const Case cases[] = {{0.0, 0.004, 0.008}, {0.01, 0.01 - 1e-9, 0.0101}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reserveKg);
        auto model = std::make_unique<Varnholt>();
        model->parameters.waterReserve = c.reserveKg;
        model->waterMoles = 0.02 / 0.01801528;
        model->UpdateWaterLevels();
        SetBoilerPressure(*model, 101325.0 + 30.0 * kPsi);
        model->target.drain = 1.0;
        for (int i = 0; i < 88200; ++i) {
            model->AudioSampleStep(kSample, 0.0);
        }
        EXPECT_GE(model->WaterMass(), c.lowestKg);
        EXPECT_LE(model->WaterMass(), c.highestKg);
    }
}
