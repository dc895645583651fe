// Gas volumes and orifice flow lanes: ideal-gas identities, mixing, compression, the flow law and saving.
#include "simulation/gas_system.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>

#include "app/serializer.h"

namespace {

// The fractions are given as air first, then vapour, which is why a gas reset with kSteam reads
// back a vapourFraction of 1.
constexpr GasFractions kAir{1.0, 0.0};
constexpr GasFractions kSteam{0.0, 1.0};

// Five degrees of freedom give gamma = 1 + 2/5 = 1.4 and an energy per mole of 2.5 R T.
GasSystem Volume(double pressurePa, double volumeM3, double temperatureK = 300.0) {
    GasSystem gas;
    gas.Initialize(pressurePa, volumeM3, temperatureK, kAir, 5);
    return gas;
}

// One orifice alone: the last lane of a block whose other lanes join the same volumes with no opening.
double Transfer(const GasSystem& a, const GasSystem& b, double areaM2, double dt) {
    FlowLaneBlock block;
    // ComputeFlowLanes works out all four lanes at once, so the three spare ones are set up as
    // closed orifices instead of being left unfilled.
    for (int lane = 0; lane < 3; ++lane) {
        block.SetLane(lane, a, b, 0.0);
    }
    block.SetLane(3, a, b, areaM2);
    // The four lanes share one time step, taken from the first place of the array.
    block.timeStep[0] = dt;
    const std::array<double, 4> moved = ComputeFlowLanes(block);
    // A closed lane has to give exactly zero, so the opening of lane 3 showing up in lane 0 would
    // fail here.
    EXPECT_EQ(moved[0], 0.0);
    return moved[3];
}

} // namespace

TEST(GasSystem, IdealGasIdentities) {
    GasSystem gas;
    gas.Initialize(101325.0, 1.0, 298.15, kAir, 5);
    // n = pV / (RT) = 101325 * 1 / (8.3145 * 298.15), about 40.874 mol.
    EXPECT_NEAR(gas.moles, 40.874, 0.001);
    EXPECT_NEAR(gas.Pressure(), 101325.0, 1e-6);
    EXPECT_NEAR(gas.Temperature(), 298.15, 1e-9);
    EXPECT_NEAR(gas.Pressure() * gas.volume, gas.moles * kGasConstant * gas.Temperature(), 1e-6);
    EXPECT_NEAR(gas.EnergyPerMole(), 2.5 * kGasConstant * 298.15, 1e-9);
    EXPECT_NEAR(gas.criticalRatio, 0.5283, 1e-4);
    // The exponent is (gamma + 1) / (2 (gamma - 1)) = 2.4 / 0.8 = 3, so the factor is about 1.1832
    // * 0.5787 = 0.685.
    EXPECT_NEAR(gas.chokedFactor, std::sqrt(1.4) * std::pow(2.0 / 2.4, 2.4 / 0.8), 1e-12);

    gas.Reset(2 * 101325.0, 400.0, kSteam);
    EXPECT_NEAR(gas.Pressure(), 2 * 101325.0, 1e-6);
    EXPECT_EQ(gas.vapourFraction, 1.0);

    // With no gas and no volume, temperature, pressure and energy per mole would each be 0 / 0;
    // the getters must answer 0 instead of NaN.
    GasSystem empty;
    empty.Initialize(0.0, 0.0, 300.0, kAir, 5);
    EXPECT_EQ(empty.Temperature(), 0.0);
    EXPECT_EQ(empty.Pressure(), 0.0);
    EXPECT_EQ(empty.EnergyPerMole(), 0.0);
    // A volume without gas takes up no heat, so energy cannot appear where there are no moles to
    // carry it.
    empty.AddEnergy(100.0);
    EXPECT_EQ(empty.energy, 0.0);
    // Taking out more energy than the gas holds stops at zero.
    gas.AddEnergy(-1e12);
    EXPECT_EQ(gas.energy, 0.0);
}

TEST(GasSystem, InjectAndRemoveMixFractionsAndNeverGoNegative) {
    GasSystem gas;
    gas.Initialize(kGasConstant * 300.0, 1.0, 300.0, kAir, 5); // 1 mol
    // The result is signed as gas leaving the volume: Inject gives minus the amount and Remove
    // gives plus the amount.
    EXPECT_EQ(gas.Inject(1.0, gas.EnergyPerMole(), kSteam), -1.0);
    // One mole of air and one of steam make two moles, half of each.
    EXPECT_DOUBLE_EQ(gas.vapourFraction, 0.5);
    EXPECT_DOUBLE_EQ(gas.airFraction, 0.5);
    EXPECT_EQ(gas.Remove(2.0, gas.EnergyPerMole(), gas.Fractions()), 2.0);
    EXPECT_EQ(gas.moles, 0.0);
    // An emptied volume has no make-up, so both fractions go to 0 instead of keeping their last
    // values.
    EXPECT_EQ(gas.vapourFraction, 0.0);
    EXPECT_EQ(gas.airFraction, 0.0);
    gas.Inject(1.0, 100.0, kAir);
    // This asks for 3 mol and 1500 J from a volume holding 1 mol and 100 J; both amounts stop at
    // zero.
    gas.Remove(3.0, 500.0, kAir);
    EXPECT_EQ(gas.moles, 0.0);
    EXPECT_EQ(gas.energy, 0.0);

    GasSystem source = Volume(200000.0, 0.01), destination = Volume(100000.0, 0.01, 350.0);
    const double total = source.moles + destination.moles, energy = source.energy + destination.energy;
    // The third argument is an amount in moles, here 0.05 of the roughly 0.80 mol in the source.
    MoveGas(source, destination, 0.05);
    EXPECT_NEAR(source.moles + destination.moles, total, 1e-12);
    EXPECT_NEAR(source.energy + destination.energy, energy, 1e-9);
}

// The source loses gas of its own make-up: its vapour fraction and energy per mole stay, and the destination gets
// exactly the energy the source gave up, also when the whole content moves.
TEST(GasSystem, MoveGasKeepsTheSourcesMakeUpAndConservesEnergy) {
    for (const double share : {0.05, 0.5, 1.0}) {
        GasSystem source = Volume(200000.0, 0.01), destination = Volume(100000.0, 0.01, 350.0);
        // Steam added at the source's own energy per mole leaves its temperature alone but makes a
        // real mixture, about 0.3 / 1.10 = 0.27 vapour, so a change of make-up can show.
        source.Inject(0.3, source.EnergyPerMole(), kSteam);
        const double vapour = source.vapourFraction, perMole = source.EnergyPerMole();
        const double total = source.moles + destination.moles, energy = source.energy + destination.energy;
        MoveGas(source, destination, share * source.moles);
        EXPECT_NEAR(source.moles + destination.moles, total, 1e-12 * total) << share;
        EXPECT_NEAR(source.energy + destination.energy, energy, 1e-12 * energy) << share;
        if (share < 1.0) {
            // The comparison is exact because gas leaving with the source's own make-up must not
            // disturb the fraction even by rounding.
            EXPECT_EQ(source.vapourFraction, vapour) << share;
            EXPECT_NEAR(source.EnergyPerMole(), perMole, 1e-12 * perMole) << share;
        } else {
            // Moving everything must leave true zeros, with no rounding residue of energy or
            // vapour in a volume without gas.
            EXPECT_EQ(source.vapourFraction, 0.0);
            EXPECT_EQ(source.energy, 0.0);
        }
    }
}

TEST(GasSystem, ChangeVolumeCompressesWithGammaAndEmptiesTinyVolumes) {
    GasSystem gas = Volume(101325.0, 0.002);
    const double before = gas.energy;
    gas.ChangeVolume(0.001);
    EXPECT_NEAR(gas.energy / before, std::pow(2.0, 1.4), 1e-12);
    EXPECT_EQ(gas.volume, 0.001);

    // Momentum is set first so that its return to zero below shows the tiny volume dropping it
    // together with moles and energy.
    gas.momentumX = 1.0;
    gas.ChangeVolume(1e-10);
    EXPECT_EQ(gas.energy, 0.0);
    EXPECT_EQ(gas.moles, 0.0);
    EXPECT_EQ(gas.momentumX, 0.0);
    // The argument is the new volume, not a difference. A negative one sets up the next call,
    // where a negative ratio raised to a fractional power would give NaN and fail the energy
    // check.
    gas.ChangeVolume(-1.0);
    gas.ChangeVolume(0.001); // from an emptied, even negative, volume: still finite
    EXPECT_EQ(gas.energy, 0.0);
    EXPECT_NEAR(gas.volume, 0.001, 1e-15);
}

TEST(GasSystem, DissipatedMomentumBecomesHeat) {
    GasSystem gas = Volume(101325.0, 0.001);
    // Mass in kg, from the moles and the molar mass of air; kinetic energy is p^2 / (2 m).
    const double mass = gas.moles * 0.02897;
    gas.momentumX = 0.3;
    gas.momentumY = -0.4;
    const double before = gas.energy;
    gas.DissipateFlowEnergy(0.5, 0.5);
    EXPECT_DOUBLE_EQ(gas.momentumX, 0.15);
    // The momentum (0.3, -0.4) has p^2 = 0.25. Halved to (0.15, -0.2) it has 0.0625, so with about
    // 0.00118 kg of gas some 80 J turn into heat.
    const double lostKinetic = 0.5 * 0.25 / mass - 0.5 * 0.0625 / mass;
    EXPECT_NEAR(gas.energy - before, lostKinetic, 1e-9);
    // Without gas the mass is zero and p^2 / (2 m) has no value, so the call must leave the
    // momentum as it was.
    GasSystem empty;
    empty.momentumX = 1.0;
    empty.DissipateFlowEnergy(0.5, 0.5);
    EXPECT_EQ(empty.momentumX, 1.0);
}

TEST(FlowLanes, EqualPressureAntisymmetryAndEmptyOrClosedOrifices) {
    const GasSystem high = Volume(300000.0, 0.01), low = Volume(100000.0, 0.02), same = Volume(300000.0, 0.05);
    const double forward = Transfer(high, low, 1e-5, 1e-5);
    EXPECT_GT(forward, 0.0);
    // Swapping the sides must flip only the sign, to the last bit; a positive result means flow
    // from a to b.
    EXPECT_EQ(Transfer(low, high, 1e-5, 1e-5), -forward);
    // The second volume holds five times the gas at the same pressure, so flow driven by content
    // instead of pressure would show here.
    EXPECT_EQ(Transfer(high, same, 1e-5, 1e-5), 0.0);

    // Only the volume is cleared; moles and energy stay, so a pressure worked out from them would
    // divide by zero.
    GasSystem zeroVolume = high;
    zeroVolume.volume = 0.0;
    const GasSystem vacuum = Volume(0.0, 0.01);
    // The gases are held by reference, so the volumes named in the table must outlive it.
    struct Case {
        const GasSystem& a;
        const GasSystem& b;
        double area;
        double dt;
    };
    const Case nothingMoves[] = {
        {high, zeroVolume, 1e-5, 1e-5}, // a volume of nothing
        {vacuum, vacuum, 1e-5, 1e-5},   // no gas upstream
        {high, low, 0.0, 1e-5},         // closed
        {high, low, 1e-5, 0.0},         // no time
    };
    for (const Case& c : nothingMoves) {
        // Comparing with exact zero also catches NaN, which equals nothing, for example from the
        // pressure ratio 0 / 0 of two empty volumes.
        EXPECT_EQ(Transfer(c.a, c.b, c.area, c.dt), 0.0);
    }
}

TEST(FlowLanes, ChokedFlowIgnoresTheDownstreamPressure) {
    const GasSystem upstream = Volume(1e6, 1.0);
    // Ratios 0.1, 0.3 and 0.5 are below the critical 0.528; 0.9 is subsonic.
    const double downstream[] = {1e5, 3e5, 5e5, 9e5};
    FlowLaneBlock block;
    for (int lane = 0; lane < 4; ++lane) {
        block.SetLane(lane, upstream, Volume(downstream[lane], 1.0), 1e-4);
    }
    // The short step moves about 1.4e-6 mol, far below a tenth of the smallest content (about 4
    // mol). That limit depends on the downstream gas, so reaching it would break the equalities
    // below.
    block.timeStep[0] = 1e-6;
    const std::array<double, 4> result = ComputeFlowLanes(block);
    EXPECT_EQ(result[0], result[1]);
    EXPECT_EQ(result[0], result[2]);
    EXPECT_LT(result[3], result[0]);
    EXPECT_GT(result[3], 0.0);
}

// Each lane against the orifice law written out from the upstream gas's own gamma: twelve lanes of mixed kinds in
// three blocks, as the engine fills them, so that a lane reading its neighbour's items, the other side's gas or
// its own place of the time step shows. The volumes are large enough that no lane reaches its tenth-of-content
// limit.
TEST(FlowLanes, EveryLaneFollowsTheOrificeLawOfItsUpstreamGas) {
    struct Side {
        double pressurePa;
        double temperatureK;
        int32_t degreesOfFreedom;
    };
    struct Case {
        const char* what;
        Side a;
        Side b;
        double areaM2;
    };
    const Case cases[] = {
        {"choked, a to b", {5e5, 400.0, 5}, {1e5, 300.0, 5}, 2e-5},
        {"subsonic, a to b", {1.2e5, 350.0, 5}, {1e5, 300.0, 5}, 3e-5},
        {"subsonic, b to a", {1e5, 300.0, 5}, {1.5e5, 450.0, 5}, 1e-5},
        {"choked, b to a", {1e5, 300.0, 5}, {4e5, 500.0, 5}, 1e-5},
        {"zero opening", {5e5, 400.0, 5}, {1e5, 300.0, 5}, 0.0},
        {"equal pressures", {2e5, 300.0, 5}, {2e5, 600.0, 5}, 1e-5},
        {"monatomic gas, subsonic", {1.25e5, 320.0, 3}, {1e5, 300.0, 3}, 2e-5},
        // r = 0.5: choked for the upstream gas (f = 5, critical 0.528), subsonic for the other (f = 3, 0.487).
        {"upstream gas decides choking", {1e5, 300.0, 3}, {2e5, 380.0, 5}, 2e-5},
        {"upstream monatomic gas, subsonic, b to a", {1e5, 300.0, 5}, {1.3e5, 330.0, 3}, 2e-5},
        {"upstream monatomic gas, choked", {5e5, 300.0, 3}, {1e5, 300.0, 5}, 1e-5},
        {"nearly equal pressures", {1.01e5, 300.0, 5}, {1e5, 310.0, 5}, 4e-5},
        {"equal pressures, different gases", {2e5, 300.0, 3}, {2e5, 300.0, 5}, 1e-5},
    };
    constexpr double kDt = 1e-6; // s
    // The expected amount depends only on the two pressures, the upstream temperature and gamma,
    // the area and the time; volumes and fractions play no part.
    const auto expectedTransfer = [&](const Case& c) {
        // At equal pressures side a counts as upstream. Then r = 1, the two powers in psi cancel
        // exactly and the result is a true zero, which the loop below compares exactly.
        const bool aUpstream = c.a.pressurePa >= c.b.pressurePa;
        const Side& up = aUpstream ? c.a : c.b;
        const Side& down = aUpstream ? c.b : c.a;
        const double gamma = 1.0 + 2.0 / up.degreesOfFreedom;
        const double r = down.pressurePa / up.pressurePa;
        const double critical = std::pow(2.0 / (gamma + 1.0), gamma / (gamma - 1.0));
        const double psi = r <= critical
                               ? std::sqrt(gamma) * std::pow(2.0 / (gamma + 1.0), (gamma + 1.0) / (2.0 * (gamma - 1.0)))
                               : std::sqrt(2.0 * gamma / (gamma - 1.0) *
                                           (std::pow(r, 2.0 / gamma) - std::pow(r, (gamma + 1.0) / gamma)));
        const double moles = psi * up.pressurePa / std::sqrt(kGasConstant * up.temperatureK) * c.areaM2 * kDt;
        return aUpstream ? moles : -moles;
    };

    // The number of cases must stay a multiple of four: twelve fill three blocks, while a
    // thirteenth would index a fourth block that the array does not have.
    constexpr int kCaseCount = sizeof(cases) / sizeof(cases[0]);
    FlowLaneBlock blocks[kCaseCount / 4];
    for (int k = 0; k < kCaseCount; ++k) {
        GasSystem a, b;
        a.Initialize(cases[k].a.pressurePa, 1.0, cases[k].a.temperatureK, kAir, cases[k].a.degreesOfFreedom);
        // Side b has twice the volume and the other fractions, so a lane that lets either affect
        // the flow departs from the expected value.
        b.Initialize(cases[k].b.pressurePa, 2.0, cases[k].b.temperatureK, kSteam, cases[k].b.degreesOfFreedom);
        blocks[k / 4].SetLane(k % 4, a, b, cases[k].areaM2);
    }
    for (FlowLaneBlock& block : blocks) {
        block.timeStep[0] = kDt;
        block.timeStep[1] = block.timeStep[2] = block.timeStep[3] = NAN; // shared: only the first place counts
    }
    for (int k = 0; k < kCaseCount; ++k) {
        const double moved = ComputeFlowLanes(blocks[k / 4])[k % 4];
        const double expected = expectedTransfer(cases[k]);
        if (expected == 0.0) {
            EXPECT_EQ(moved, 0.0) << cases[k].what;
        } else {
            // The tolerance is relative because the amounts are tiny, around 1e-7 mol for the
            // first case.
            EXPECT_NEAR(moved, expected, std::fabs(expected) * 1e-12) << cases[k].what;
        }
    }
}

TEST(FlowLanes, ALaneMovesAtMostATenthOfTheSmallerContent) {
    GasSystem full;
    full.Initialize(kGasConstant * 300.0, 1.0, 300.0, kAir, 5); // 1 mol
    GasSystem nearlyEmpty;
    nearlyEmpty.Initialize(0.001 * kGasConstant * 300.0, 1.0, 300.0, kAir, 5); // 0.001 mol
    // The law alone would pass about 34 mol through 1 m2 in 1 s, so the limit decides: a tenth of
    // 0.001 mol. It looks at both sides, since a tenth of the upstream 1 mol would allow 0.1.
    EXPECT_DOUBLE_EQ(Transfer(full, nearlyEmpty, 1.0, 1.0), 0.0001);
    EXPECT_DOUBLE_EQ(Transfer(nearlyEmpty, full, 1.0, 1.0), -0.0001);
}

TEST(FlowLanes, RatedAreaPassesItsFlowAtTheRatingConditions) {
    const double flow = 0.015 * 0.019965624152833334; // mol/s
    const double area = RatedOrificeArea(0.015);
    ASSERT_GT(area, 0.0);
    // The rating conditions are the upstream pressure, the pressure drop, the upstream temperature
    // and gamma, in that order after the flow.
    EXPECT_DOUBLE_EQ(area, OrificeAreaForFlow(flow, 101325.0, 5079.583000000007, 298.15, 1.4));

    // Big volumes at the rating pressures: one short step moves flow * dt.
    GasSystem upstream, downstream;
    upstream.Initialize(101325.0, 100.0, 298.15, kAir, 5);
    downstream.Initialize(101325.0 - 5079.583000000007, 100.0, 298.15, kAir, 5);
    // The pressure ratio is about 0.95, so this runs the subsonic branch. The 3e-7 mol moved stays
    // far below a tenth of the roughly 3900 mol downstream.
    EXPECT_NEAR(Transfer(upstream, downstream, area, 1e-3) / 1e-3, flow, flow * 1e-9);
    EXPECT_EQ(OrificeAreaForFlow(1.0, 101325.0, 0.0, 298.15, 1.4), 0.0); // no drop: no area passes anything
}

TEST(GasSystem, ArchiveRecordOrderAndRanges) {
    GasSystem gas = Volume(101325.0, 0.5);
    // These fields get values that differ from each other, so two swapped places in the record
    // show up.
    gas.momentumX = -2.0;
    gas.momentumY = 3.0;
    gas.airFraction = 0.25;
    gas.vapourFraction = 0.75;
    Serializer writer;
    writer.BeginWrite(0, 102);
    // The pointer form writes the record; the reference form used further down reads it.
    writer.SerializeGasSystem(&gas);
    // A header of 36 bytes comes before seven doubles of 8 bytes each.
    ASSERT_EQ(writer.buffer.size(), 36u + 56);
    const double expected[7] = {gas.energy, -2.0, 3.0, 0.25, 0.75, gas.moles, 0.5};
    for (int i = 0; i < 7; ++i) {
        double stored;
        // The bytes are copied out because offsets such as 36 are not multiples of 8, so the
        // doubles are not aligned in the buffer.
        std::memcpy(&stored, writer.buffer.data() + 36 + 8 * i, 8);
        EXPECT_EQ(stored, expected[i]) << i;
    }
    // Out-of-range stored values come back clamped or defaulted; f and the flow constants are kept.
    const double corrupt[7] = {-5.0, NAN, 1.0, 7.0, NAN, -1.0, INFINITY};
    // Only the record is overwritten; the header stays intact so that BeginRead still accepts the
    // buffer.
    std::memcpy(writer.buffer.data() + 36, corrupt, sizeof(corrupt));
    Serializer reader;
    reader.SetData(writer.buffer.data(), writer.buffer.size());
    reader.BeginRead();
    GasSystem loaded;
    // Three degrees of freedom differ from the saved gas's five, so the checks at the end can tell
    // a kept value from a loaded one.
    loaded.Initialize(1.0, 1.0, 1.0, kAir, 3);
    const double choked = loaded.chokedFactor;
    reader.SerializeGasSystem(loaded);
    // Bad numbers are repaired field by field and do not make the reader invalid.
    EXPECT_TRUE(reader.IsValid());
    EXPECT_EQ(loaded.energy, 0.0);
    EXPECT_EQ(loaded.momentumX, 0.0);
    EXPECT_EQ(loaded.airFraction, 1.0);
    // A NaN fraction becomes 0.5, whereas the air fraction of 7 is a number and is clamped to 1.
    EXPECT_EQ(loaded.vapourFraction, 0.5);
    EXPECT_EQ(loaded.moles, 0.0);
    EXPECT_EQ(loaded.volume, 0.0);
    EXPECT_EQ(loaded.degreesOfFreedom, 3);
    EXPECT_EQ(loaded.chokedFactor, choked);
}
