// Ideal-gas control volumes and the orifice flow law between them. Simulation thread only.
#include "simulation/gas_system.h"

#include <algorithm>
#include <cmath>

#include "simulation/fractional_power.h"

namespace {

constexpr double kAirMolarMass = 0.02897; // kg/mol, used for every gas's flow momentum
constexpr double kEmptyVolume = 1e-10;    // m^3; squeezed below this a volume is emptied
constexpr double kMinFlowState = 0.0001;  // K and Pa; colder or thinner upstream gas does not flow
constexpr double kMinTransfer = 1e-16;    // mol; smaller lane transfers are dropped
constexpr double kMaxLaneShare = 0.1;     // of the smaller content, per lane and step

double Quotient(double numerator, double denominator) {
    return denominator != 0.0 ? numerator / denominator : 0.0;
}

constexpr double InverseGamma(double gamma) {
    return 1.0 / gamma;
}

constexpr double FlowCoefficient(double gamma) {
    return 2.0 * gamma / (gamma - 1.0);
}

// gamma = 2/f + 1 of a gas of five degrees of freedom, every gas of the engine, and the subsonic law's two
// constants for it, rounded as the run-time forms below round them.
constexpr double kSevenFifths = 2.0 / 5 + 1.0;
constexpr double kFiveSevenths = InverseGamma(kSevenFifths);
constexpr double kSevenFifthsFlowCoefficient = FlowCoefficient(kSevenFifths);

// Orifice flow function psi for downstream/upstream pressure ratio r:
//   choked (r <= critical ratio):  psi = choked factor
//   subsonic:                      psi = sqrt(2g/(g-1) (r^(2/g) - r^((g+1)/g))),
// evaluated as sqrt(max(0, 2g/(g-1) (r^(1/g) - r) r^(1/g))); the subsonic form takes 1/g and 2g/(g-1). The
// engine's gases all have 1/g = 5/7, whose power has a cheaper form than the library's (within two units in the
// last place); other gases use the library's. Always inlined: as a call it made every subsonic lane spill and
// reload the lane's state around it.
[[gnu::always_inline]] inline double SubsonicFlowFunction(double r, double inverseGamma, double flowCoefficient) {
    const double rRoot = inverseGamma == kFiveSevenths ? FiveSeventhsPower(r) : std::pow(r, inverseGamma);
    return std::sqrt(std::max(0.0, flowCoefficient * (rRoot - r) * rRoot));
}

// psi for the upstream gas of f degrees of freedom (g = 2/f + 1); f = 5 takes its constants, other gases divide.
double SubsonicFlowFunctionFor(double r, double degreesOfFreedom) {
    if (degreesOfFreedom == 5.0) {
        return SubsonicFlowFunction(r, kFiveSevenths, kSevenFifthsFlowCoefficient);
    }
    const double gamma = 2.0 / degreesOfFreedom + 1.0;
    return SubsonicFlowFunction(r, InverseGamma(gamma), FlowCoefficient(gamma));
}

// One lane of a block. The upstream side u is the one with the higher pressure (ties flow from a to b); its
// molar flux is
//   flux = psi(P_d / P_u) / sqrt(R T_u) * P_u * area,
// and the step moves flux * dt, at most a tenth of the smaller content of the two volumes. A closed lane moves
// nothing whatever its volumes hold, so it is left before any division; about half the engine's lanes are closed
// at any time (the two spare lanes, the burst hole, and the whistle, drain and relief valves most of the time).
double LaneTransfer(const FlowLaneBlock& block, int l, double dt) {
    if (block.area[l] == 0.0) {
        return 0.0;
    }
    const double pA = Quotient(block.energyA[l], block.degreesOfFreedomA[l] / 2.0 * block.volumeA[l]);
    const double pB = Quotient(block.energyB[l], block.degreesOfFreedomB[l] / 2.0 * block.volumeB[l]);
    const bool aUpstream = pA >= pB;
    const double pU = aUpstream ? pA : pB;
    const double pD = aUpstream ? pB : pA;
    const double nU = aUpstream ? block.molesA[l] : block.molesB[l];
    const double eU = aUpstream ? block.energyA[l] : block.energyB[l];
    const double fU = aUpstream ? block.degreesOfFreedomA[l] : block.degreesOfFreedomB[l];
    const double tU = Quotient(eU, fU / 2.0 * nU * kGasConstant);
    // Gas too cold or too thin does not flow.
    if (!(tU >= kMinFlowState && pU >= kMinFlowState)) {
        return 0.0;
    }
    const double ratio = pD / pU;
    const double psi = ratio <= (aUpstream ? block.criticalRatioA[l] : block.criticalRatioB[l])
                           ? (aUpstream ? block.chokedFactorA[l] : block.chokedFactorB[l])
                           : SubsonicFlowFunctionFor(ratio, fU);
    const double flux = psi / std::sqrt(kGasConstant * tU) * pU * block.area[l];
    const double transfer = flux * dt;
    const double maxAmount = kMaxLaneShare * std::min(block.molesA[l], block.molesB[l]);
    const double amount = transfer <= 0.0 ? 0.0 : (transfer < maxAmount ? transfer : maxAmount);
    const bool moves = transfer >= kMinTransfer && nU != 0.0 && block.volumeA[l] != 0.0 && block.volumeB[l] != 0.0;
    return moves ? (aUpstream ? amount : -amount) : 0.0;
}

} // namespace

double CriticalPressureRatio(double gamma) {
    return std::pow(2.0 / (gamma + 1.0), gamma / (gamma - 1.0));
}

double ChokedFlowFactor(double gamma) {
    return std::sqrt(gamma) * std::pow(2.0 / (gamma + 1.0), (gamma + 1.0) / (2.0 * (gamma - 1.0)));
}

// ---------------------------------------------------------------------------------------------------------------
// GasSystem
// ---------------------------------------------------------------------------------------------------------------

GasSystem::GasSystem() {
    SetDegreesOfFreedom(degreesOfFreedom);
}

void GasSystem::SetDegreesOfFreedom(int32_t f) {
    degreesOfFreedom = f;
    const double gamma = 2.0 / f + 1.0;
    criticalRatio = CriticalPressureRatio(gamma);
    chokedFactor = ChokedFlowFactor(gamma);
}

void GasSystem::Initialize(double pressurePa, double volumeM3, double temperatureK, GasFractions fractions,
                           int32_t newDegreesOfFreedom) {
    SetDegreesOfFreedom(newDegreesOfFreedom);
    volume = volumeM3;
    Reset(pressurePa, temperatureK, fractions);
}

void GasSystem::Reset(double pressurePa, double temperatureK, GasFractions fractions) {
    moles = Quotient(pressurePa * volume, kGasConstant * temperatureK);
    energy = degreesOfFreedom / 2.0 * moles * kGasConstant * temperatureK;
    airFraction = fractions.air;
    vapourFraction = fractions.vapour;
    momentumX = 0.0;
    momentumY = 0.0;
}

void GasSystem::AddEnergy(double deltaJ) {
    energy = moles == 0.0 ? 0.0 : std::max(energy + deltaJ, 0.0);
}

double GasSystem::Inject(double deltaMoles, double energyPerMole, GasFractions incoming) {
    energy += deltaMoles * energyPerMole;
    const double oldMoles = moles;
    moles += deltaMoles;
    if (moles == 0.0) {
        vapourFraction = 0.0;
        airFraction = 0.0;
    } else {
        vapourFraction = (oldMoles * vapourFraction + deltaMoles * incoming.vapour) / moles;
        airFraction = 1.0 - vapourFraction;
    }
    return -deltaMoles;
}

double GasSystem::Remove(double deltaMoles, double energyPerMole, GasFractions outgoing) {
    energy -= deltaMoles * energyPerMole;
    const double oldMoles = moles;
    moles -= deltaMoles;
    if (moles == 0.0) {
        vapourFraction = 0.0;
        airFraction = 0.0;
    } else {
        vapourFraction = (oldMoles * vapourFraction - deltaMoles * outgoing.vapour) / moles;
        airFraction = 1.0 - vapourFraction;
    }
    moles = std::max(moles, 0.0);
    energy = std::max(energy, 0.0);
    return deltaMoles;
}

void GasSystem::Release(double deltaMoles, double energyPerMole) {
    energy = std::max(energy - deltaMoles * energyPerMole, 0.0);
    moles -= deltaMoles;
    if (moles == 0.0) {
        vapourFraction = 0.0;
        airFraction = 0.0;
    } else {
        airFraction = 1.0 - vapourFraction;
    }
    moles = std::max(moles, 0.0);
}

// E_new = E_old (V_old / V_new)^gamma, through the pressure at the new volume. The exponent is gamma itself, the
// tuning the engine's cylinder was balanced with. Within a sample the engine's volumes change by far less than
// a fifth, where gamma = 7/5 has a cheaper power than exp(gamma log x).
void GasSystem::ChangeVolume(double newVolumeM3) {
    const double oldVolume = volume;
    volume = oldVolume + (newVolumeM3 - oldVolume);
    if (newVolumeM3 <= kEmptyVolume) {
        energy = 0.0;
        moles = 0.0;
        momentumX = 0.0;
        momentumY = 0.0;
        return;
    }
    if (!(oldVolume > 0.0)) {
        // Nothing was held in a zero volume; growing it adds no energy.
        energy = 0.0;
        return;
    }
    const double halfF = degreesOfFreedom / 2.0;
    const double p = energy / (halfF * volume);
    const double ratio = oldVolume / volume;
    const double gamma = Gamma();
    const double scale = gamma == kSevenFifths && ratio >= 0.8 && ratio <= 1.25 ? SevenFifthsPower(ratio)
                                                                                : std::exp(std::log(ratio) * gamma);
    energy = scale * p * volume * halfF;
}

void GasSystem::DissipateFlowEnergy(double a, double b) {
    // Gas at rest has no flow energy to lose; the engine's volumes are at rest almost always, so this skips the
    // divisions of every step.
    if (moles == 0.0 || (momentumX == 0.0 && momentumY == 0.0)) {
        return;
    }
    const double mass = moles * kAirMolarMass;
    const double keep = 1.0 - Quotient(a, a + b);
    const double oldX = momentumX / mass;
    const double oldY = momentumY / mass;
    momentumX *= keep;
    momentumY *= keep;
    const double newX = momentumX / mass;
    const double newY = momentumY / mass;
    energy += mass / 2.0 * ((oldX * oldX + oldY * oldY) - (newX * newX + newY * newY));
}

double GasSystem::Temperature() const {
    return Quotient(energy, degreesOfFreedom / 2.0 * moles * kGasConstant);
}

double GasSystem::Pressure() const {
    return Quotient(energy, degreesOfFreedom / 2.0 * volume);
}

double GasSystem::EnergyPerMole() const {
    return Quotient(energy, moles);
}

// The source loses gas of its own make-up, so in exact arithmetic its energy per mole and vapour fraction are
// the same after the removal as before: both are taken once, and the move divides twice instead of four times.
void MoveGas(GasSystem& source, GasSystem& destination, double moles) {
    const double energyPerMole = source.EnergyPerMole();
    const GasFractions fractions = source.Fractions();
    source.Release(moles, energyPerMole);
    destination.Inject(moles, energyPerMole, fractions);
}

// ---------------------------------------------------------------------------------------------------------------
// Flow lanes
// ---------------------------------------------------------------------------------------------------------------

// The four lanes one after another in scalar code, so that a closed lane leaves before its divisions; on the plain
// x86-64 target (two-double vectors) a four-wide form with selects costs more than these well-predicted branches.
std::array<double, 4> ComputeFlowLanes(const FlowLaneBlock& block) {
    const double dt = block.timeStep[0];
    return {LaneTransfer(block, 0, dt), LaneTransfer(block, 1, dt), LaneTransfer(block, 2, dt),
            LaneTransfer(block, 3, dt)};
}

double OrificeAreaForFlow(double flowMolPerS, double p0Pa, double deltaPPa, double temperatureK, double gamma) {
    const double r = Quotient(p0Pa - deltaPPa, p0Pa);
    const double psi = r <= CriticalPressureRatio(gamma)
                           ? ChokedFlowFactor(gamma)
                           : SubsonicFlowFunction(r, InverseGamma(gamma), FlowCoefficient(gamma));
    const double fluxPerArea = p0Pa / std::sqrt(kGasConstant * temperatureK) * psi;
    return fluxPerArea > 0.0 ? flowMolPerS / fluxPerArea : 0.0;
}

double RatedOrificeArea(double ratedFlow) {
    return OrificeAreaForFlow(ratedFlow * 0.019965624152833334, 101325.0, 5079.583000000007, 298.15, 1.4);
}
