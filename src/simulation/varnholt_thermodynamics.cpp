// Boiler thermodynamics of the steam-engine model: flame and wall areas, burner and firebox, heat exchange
// between firebox, water, steam, sediment and the surroundings, boiling and condensation on the Antoine curves,
// mineral precipitation, feed and overflow, damage and bursting, and the gauge trends. Simulation thread, once
// per audio sample.
//
// Sections: constants; the step in order; burner; boiling and condensation; applying the exchange; water;
// damage; trends; steam-space volume.
#include <algorithm>
#include <cmath>

#include "simulation/model_math.h"
#include "simulation/varnholt.h"
#include "simulation/varnholt_constants.h"
#include "simulation/water_vapor.h"

using namespace varnholt;

namespace {

constexpr double kSedimentHeatCapacity = 680.0;       // J/(kg K)
constexpr double kFireboxRadius = 0.015;              // m
constexpr double kFireboxHeight = 0.03;               // m
constexpr double kAutoFillMoles = 0.5550843506179199; // 10 g
constexpr double kBurstLeakFloor = 7.273e-5;          // m^3, water a burst boiler keeps
constexpr double kLossPerHeatLossCoefficient = 10.0;  // share of the wall losses added per unit

double FireboxVolume() {
    return kPi * kFireboxRadius * kFireboxRadius * kFireboxHeight;
}

} // namespace

// Boiling point, latent heat and the boiling-rate factor of one sample, shared by boiling and condensation.
struct Varnholt::PhaseChange {
    double vapourPressure; // p_v, Pa
    double boilingPoint;   // T_b, K
    double latentHeat;     // L, J/mol
    double rateFactor;     // fraction of the imbalance settled per sample
};

// ============================================================================================================
// The step
// ============================================================================================================

void Varnholt::ThermodynamicStep(double dt, double pistonPosition) {
    if (dt == 0.0) {
        return;
    }
    const double p0 = BoilerPressure();
    const double t0 = WaterTemperature();
    const double w0 = WaterVolume();

    // Flame areas under sediment, water and steam (the burner is offset d from the vessel axis), and the wall
    // areas each of them wets.
    exchange = BoilerExchange{};
    BoilerExchange& x = exchange;
    const double h = waterLevel;
    const double hs = sedimentLevel;
    const double d = std::isfinite(target.heatOffset) ? std::fabs(target.heatOffset) : 0.0; // a distance
    x.flameUnderSediment = CircleOverlapArea(std::sqrt(boiler.FootprintAt(hs) / kPi), kFireboxRadius, d);
    x.flameUnderWater =
        CircleOverlapArea(std::sqrt(boiler.FootprintAt(h) / kPi), kFireboxRadius, d) - x.flameUnderSediment;
    x.flameUnderSteam = CircleOverlapArea(std::sqrt(boiler.FullFootprint() / kPi), kFireboxRadius, d) -
                        x.flameUnderSediment - x.flameUnderWater;
    const double wettedBelowSediment = boiler.WettedWallAt(hs); // m^2
    const double wettedBelowWater = boiler.WettedWallAt(h);     // m^2
    x.sedimentWettedWall = wettedBelowSediment;
    x.waterWettedWall = wettedBelowWater - wettedBelowSediment;
    x.steamWettedWall = boiler.totalWallArea - wettedBelowWater;
    x.sedimentTop = boiler.SurfaceAreaAt(hs);
    x.exposedSediment = x.sedimentTop * ClampLow((0.0001 - (h - hs)) / 0.0001, 0.0, 1.0);
    x.waterSurface = boiler.SurfaceAreaAt(h);
    x.waterLevel = h;

    UpdateBurner();

    const double waterT = WaterTemperature();
    const double steamT = volumes[kBoilerSteam].Temperature();
    const double ambientT = parameters.ambientTemperature;
    double q = (waterT - steamT) * 48.0 * x.waterSurface * ClampLow(WaterVolume() / 2e-6, 0.0, 1.0);
    x.steamHeatRate += q;
    x.waterHeatRate -= q;
    q = (waterT - sedimentTemperature) * 48.0 * x.sedimentTop;
    x.sedimentHeatRate += q;
    x.waterHeatRate -= q;
    q = (sedimentTemperature - steamT) * 25.0 * x.exposedSediment;
    x.steamHeatRate += q;
    x.sedimentHeatRate -= q;

    // Boiling changes neither the steam nor the water until the exchange is applied, so condensation sees the
    // same saturation state.
    const PhaseChange phase = PhaseChangeOf(volumes[kBoilerSteam], waterT);
    Boil(dt, phase);
    Condense(dt, phase);

    // Wall losses, raised by the fittings' share (a factor of exactly 1 without it).
    const double fittings = 1.0 + kLossPerHeatLossCoefficient * parameters.heatLossCoefficient;
    const double k = 2.0 * (1.0 - parameters.boilerInsulation);
    x.waterHeatRate += fittings * k * (ambientT - waterT) * 48.0 * x.waterWettedWall;
    x.steamHeatRate += fittings * k * (ambientT - steamT) * 25.0 * x.steamWettedWall;
    x.sedimentHeatRate += fittings * (ambientT - sedimentTemperature) * 25.0 * x.sedimentWettedWall *
                          (k + 0.1 * parameters.boilerInsulation);

    // Minerals above a concentration of 0.1 precipitate within the sample: the excess concentration is taken
    // as kilograms, but never more than the water holds dissolved nor more than the vessel has room for.
    const double waterMass = WaterMass();
    const double concentration = waterMass > 0.0 ? dissolvedMinerals / waterMass : 0.0;
    const double room = std::max(0.0, MaximumSedimentMass() - sedimentMass);
    const double deposit = std::min({std::max(0.0, concentration - 0.1), std::max(0.0, dissolvedMinerals), room});
    x.mineralDepositionRate = deposit / dt;
    x.sedimentHeatRate += kMolarMassWater * deposit * kSedimentHeatCapacity * waterT / dt;

    ApplyBoilerExchange(dt);
    UpdateWater(dt);
    SteamCircuitStep(dt, pistonPosition);
    UpdateTrends(dt, p0, t0, w0);
}

// ============================================================================================================
// Burner and firebox
// ============================================================================================================

// Conductances from the flame (g, rising from 5 to 500 W/(m^2 K) as the burner lights) in series with the
// bottom (1/1200 for water, 1/50 for steam and sediment).
void Varnholt::UpdateBurner() {
    BoilerExchange& x = exchange;
    const double setting = current.heat;
    const double u = ClampLow(setting / 0.01, 0.0, 1.0);
    const double lit = 3.0 * u * u - 2.0 * u * u * u;
    const double g = 5.0 + 495.0 * lit;
    const double fireboxT = fireboxHeatContent / kFireboxHeatPerKelvin;

    const double fuel = (1.0 + 2.0 * DemonBlend()) * setting * parameters.burnerPower / kFuelEnergy;
    const double combustion = fuel * kFuelEnergy;
    x.fuelMassRate += fuel;

    const double qWater = (WaterTemperature() - fireboxT) * x.flameUnderWater / (1.0 / g + 0.0008333333333333334);
    x.waterHeatRate -= qWater;
    const double qSteam = (volumes[kBoilerSteam].Temperature() - fireboxT) * x.flameUnderSteam / (1.0 / g + 0.02);
    x.steamHeatRate -= qSteam;
    const double qSediment = (sedimentTemperature - fireboxT) * x.flameUnderSediment / (1.0 / g + 0.02);
    x.sedimentHeatRate -= qSediment;
    const double wallArea = 2.0 * kPi * kFireboxRadius * kFireboxHeight + kPi * kFireboxRadius * kFireboxRadius;
    const double qWall = (parameters.ambientTemperature - fireboxT) * wallArea * 10.0;
    x.fireboxHeatRate += qSteam + qWater + qWall + combustion + qSediment;
}

// ============================================================================================================
// Boiling and condensation
// ============================================================================================================

Varnholt::PhaseChange Varnholt::PhaseChangeOf(const GasSystem& steam, double waterT) {
    PhaseChange c;
    c.vapourPressure = steam.Pressure() * steam.vapourFraction;
    c.boilingPoint = SaturationTemperature(c.vapourPressure);
    c.latentHeat = 58000.0 - 50.0 * std::min(waterT, 800.0);
    // Slower when the steam space is nearly full: 1 at 1.5e-6 m^3 and below, 0 from 1e-5 m^3.
    const double nearlyFull = ClampLow((steam.volume - 1e-5) / -8.5e-6, 0.0, 1.0);
    c.rateFactor = (1.0 - nearlyFull) * 0.001 + nearlyFull * 0.00005;
    return c;
}

// Water above its boiling point at the vapour's partial pressure turns to vapour: the energy above saturation
// divided by the latent heat, settled at the rate factor per sample.
void Varnholt::Boil(double dt, const PhaseChange& c) {
    BoilerExchange& x = exchange;
    const GasSystem& steam = volumes[kBoilerSteam];
    const double tb = c.boilingPoint;
    const double boilable =
        std::max(0.0, waterEnergy - WaterMass() * (tb - kReferenceTemperature) * kWaterHeatCapacity) / c.latentHeat;
    boilingRate = c.rateFactor * boilable / dt;
    const double boiled = std::min(waterMoles, boilingRate * dt);
    const double rate = boiled / dt;
    x.waterMolesRate -= rate;
    x.vapourMolesRate += rate;
    x.waterHeatRate +=
        -c.latentHeat * rate - (tb - kReferenceTemperature) * kWaterHeatCapacity * kMolarMassWater * rate;
    const double displacement =
        (boiled > 0.0 && steam.moles > 0.0) ? c.vapourPressure * (boiled / steam.moles) * steam.volume : 0.0;
    x.steamHeatRate += displacement + 0.5 * steam.degreesOfFreedom * kGasConstant * tb * rate;
}

// Vapour whose energy lies below saturation at its partial pressure condenses back into the water.
void Varnholt::Condense(double dt, const PhaseChange& c) {
    BoilerExchange& x = exchange;
    const GasSystem& steam = volumes[kBoilerSteam];
    const double tb = c.boilingPoint;
    const double eb = 0.5 * steam.degreesOfFreedom * kGasConstant * tb;
    const double xv = steam.vapourFraction;
    const double deficit = std::max(0.0, steam.moles * eb * xv - xv * steam.energy);
    condensationRate = c.rateFactor * (deficit / c.latentHeat) / dt;
    const double condensed = std::min(condensationRate * dt, steam.moles * xv);
    const double rate = condensed / dt;
    const double shrink = (condensed > 0.0 && steam.moles > 0.0) ? (condensed / steam.moles) * steam.volume : 0.0;
    x.waterMolesRate += rate;
    x.vapourMolesRate -= rate;
    x.waterHeatRate += (tb - kReferenceTemperature) * kWaterHeatCapacity * kMolarMassWater * rate;
    x.steamHeatRate += rate * c.latentHeat - shrink * c.vapourPressure - eb * rate;
}

// ============================================================================================================
// Applying the exchange
// ============================================================================================================

void Varnholt::ApplyBoilerExchange(double dt) {
    const BoilerExchange& x = exchange;
    GasSystem& steam = volumes[kBoilerSteam];
    fireboxHeatContent += dt * x.fireboxHeatRate / FireboxVolume();
    waterEnergy += dt * x.waterHeatRate;
    steam.AddEnergy(dt * x.steamHeatRate);
    waterMoles += dt * x.waterMolesRate;

    const GasFractions pureVapour{0.0, 1.0};
    if (x.vapourMolesRate > 0.0) {
        steam.Inject(x.vapourMolesRate * dt, 0.0, pureVapour);
    } else if (x.vapourMolesRate < 0.0) {
        steam.Remove(-x.vapourMolesRate * dt, 0.0, pureVapour);
    }
    fuelBurned += dt * x.fuelMassRate;
    energy.AddHeat(x.fuelMassRate * kFuelEnergy, dt);
    waterLost += -x.waterMolesRate * dt * kMolarMassWater / 1000.0;

    fireboxHeatContent =
        std::clamp(fireboxHeatContent, kFireboxHeatPerKelvin * parameters.ambientTemperature, kFireboxHeatMaximum);

    waterMoles = std::max(0.0, waterMoles);
    if (waterMoles == 0.0) {
        waterEnergy = 0.0;
    }
    const double heatPerKelvin = WaterMass() * kWaterHeatCapacity;
    waterEnergy = std::clamp(waterEnergy, heatPerKelvin * kCoolestWater, heatPerKelvin * kHottestWater);

    const double deposited = dt * x.mineralDepositionRate;
    dissolvedMinerals = std::max(0.0, dissolvedMinerals - deposited);
    sedimentMass = std::min(sedimentMass + deposited, std::max(sedimentMass, MaximumSedimentMass()));

    if (sedimentMass < kLightestHeatedSediment) {
        sedimentTemperature = WaterTemperature();
    } else {
        sedimentTemperature += dt * x.sedimentHeatRate / (sedimentMass * kSedimentHeatCapacity);
    }
    const double k = dt / (dt + 0.0001);
    fuelRate = (1.0 - k) * fuelRate + k * x.fuelMassRate;
}

// ============================================================================================================
// Water: feed, overflow, burst leak, drain, minerals
// ============================================================================================================

void Varnholt::UpdateWater(double dt) {
    const double capacity = std::max(0.0, VesselCapacity() * kFillLimit - SedimentVolume()) * 1000.0 / kMolarMassWater;

    double inflow; // mol/s
    if (autoFill != 0) {
        const double shortfall = kAutoFillMoles - waterMoles;
        inflow = shortfall <= 0.0 ? 0.0 : (shortfall < 1e-5 ? shortfall / dt : 1e-5 / dt);
    } else {
        inflow = pumpWaterFlow / kMolarMassWater;
        // The drain stops at the reserve; water already below it stays.
        if (inflow < 0.0 && parameters.waterReserve > 0.0) {
            const double reserveMoles = parameters.waterReserve / kMolarMassWater;
            inflow = std::max(inflow, -std::max(0.0, waterMoles - reserveMoles) / dt);
        }
    }
    const double energyPerMole = waterMoles > 0.0 ? waterEnergy / waterMoles : 0.0;
    overflowFlag = 0.0;
    overflowRate = 0.0;

    double n = waterMoles + inflow * dt;
    double removedMass = 0.0; // kg, overflowed or leaked
    if (n > capacity) {
        overflowFlag = 1.0;
        overflowRate = (n - capacity) * kMolarMassWater / dt;
        removedMass = (n - capacity) * kMolarMassWater;
        n = capacity;
    }
    if (burst != 0) {
        const double limit = std::max(0.0, kBurstLeakFloor - SedimentVolume()) * 1000.0 / kMolarMassWater;
        if (n > limit) {
            const double leak = std::min(n - limit, dt * 0.1 / kMolarMassWater);
            n -= leak;
            removedMass += leak * kMolarMassWater;
        }
    }
    const double added = inflow * kMolarMassWater * dt; // kg, negative while draining
    double drained = 0.0;                               // kg taken out by the drain
    if (n < 0.0) {
        waterMoles = 0.0;
        removedMass = 0.0;
    } else {
        waterMoles = n;
        drained = std::max(0.0, -added);
    }
    const double fed = std::max(added, 0.0);
    waterEnergy = (parameters.feedWaterTemperature - kReferenceTemperature) * fed * kWaterHeatCapacity + waterEnergy -
                  (removedMass + drained) * energyPerMole / kMolarMassWater;

    const double captured =
        std::max(0.0, std::min(parameters.filterCapacity - filterLoad,
                               fed * parameters.feedMineralContent * parameters.filterCaptureFraction));
    filterLoad = std::clamp(filterLoad + captured, 0.0, parameters.filterCapacity);
    dissolvedMinerals += fed * parameters.feedMineralContent - captured;
    const double waterMass = WaterMass();
    if (waterMass > 0.0) {
        dissolvedMinerals -= (removedMass + drained) * dissolvedMinerals / waterMass;
    }
    dissolvedMinerals = std::max(0.0, dissolvedMinerals);

    waterEnergy = std::max(waterEnergy, waterMass * kCoolestWater * kWaterHeatCapacity);
    const double k = dt / (dt + 0.1);
    waterInflow = k * added / (1000.0 * dt) + (1.0 - k) * waterInflow;
    if (autoFill != 0) {
        dissolvedMinerals = 0.0;
    }
    waterFed += fed;
}

// ============================================================================================================
// Damage
// ============================================================================================================

// With damage off the boiler is kept intact. Otherwise it bursts once the gauge pressure exceeds its burst
// pressure, and overheating steam (and, weighted by how much sediment insulates the bottom, sediment) wears
// its integrity.
void Varnholt::UpdateDamage(double dt) {
    if (!IsDamageOn()) {
        burstIntensity = 0.0;
        burst = 0;
        boilerIntegrity = 1.0;
        return;
    }
    const GasSystem& steam = volumes[kBoilerSteam];
    if (BurstPressure() < steam.Pressure() - parameters.ambientPressure) {
        if (burst == 0) {
            burstIntensity = 1.0;
        }
        burst = 1;
    }
    const double e = ClampLow(sedimentMass / 0.002, 0.0, 1.0);
    const double steamT = steam.Temperature();
    const double rate = parameters.damageRate * dt;
    boilerIntegrity -= (0.1 * e * std::max(0.0, sedimentTemperature - parameters.damageTemperature) +
                        std::max(0.0, steamT - parameters.damageTemperature)) *
                       rate;
    boilerIntegrity -= (0.1 * e * std::max(0.0, sedimentTemperature - parameters.wearTemperature) +
                        std::max(0.0, steamT - parameters.wearTemperature)) *
                       0.01 * rate;
    boilerIntegrity = std::clamp(boilerIntegrity, 0.0, 1.0);
}

// ============================================================================================================
// Trends
// ============================================================================================================

void Varnholt::UpdateTrends(double dt, double p0, double t0, double w0) {
    const double a = dt / (dt + 20.0);
    pressureTrend = std::clamp(a * (BoilerPressure() - p0) / dt + (1.0 - a) * pressureTrend, -kPressureTrendLimit,
                               kPressureTrendLimit);
    temperatureTrend = std::clamp(a * (WaterTemperature() - t0) / dt + (1.0 - a) * temperatureTrend,
                                  -kTemperatureTrendLimit, kTemperatureTrendLimit);
    waterVolumeTrend = std::clamp(a * (WaterVolume() - w0) / dt + (1.0 - a) * waterVolumeTrend, -kWaterVolumeTrendLimit,
                                  kWaterVolumeTrendLimit);
}

// ============================================================================================================
// Vessel volumes
// ============================================================================================================

double Varnholt::VesselCapacity() const {
    return boiler.TopPipeVolume() + boiler.vesselVolume;
}

double Varnholt::MaximumSedimentMass() const {
    return VesselCapacity() * kFillLimit * kSedimentDensity;
}

double Varnholt::SteamSpaceVolume() const {
    return std::max(kMinimumSteamSpace, VesselCapacity() - (SedimentVolume() + WaterVolume()));
}
