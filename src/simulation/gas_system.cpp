// Ideal-gas control volumes and the orifice flow law between them. Simulation thread only.
#include "simulation/gas_system.h"

#include <algorithm>
#include <cmath>

#include "simulation/fractional_power.h"

namespace {

constexpr double kAirMolarMass = 0.02897;     // kg/mol, used for every gas's flow momentum
constexpr double kEmptyVolume = 1e-10;        // m^3; squeezed below this a volume is emptied
constexpr double kMinFlowState = 0.0001;      // K and Pa; colder or thinner upstream gas does not flow
constexpr double kMinTransfer = 1e-16;        // mol; smaller lane transfers are dropped
constexpr double kMaxLaneShare = 0.1;         // of the smaller content, per lane and step
// gamma and 1/gamma of a gas of five degrees of freedom, rounded as Gamma and SetDegreesOfFreedom round them.
constexpr double kSevenFifths = 1.0 + 2.0 / 5;
constexpr double kFiveSevenths = 1.0 / (2.0 / 5 + 1.0);

double Quotient(double numerator, double denominator) {
    return denominator != 0.0 ? numerator / denominator : 0.0;
}

// Orifice flow function psi for downstream/upstream pressure ratio r:
//   choked (r <= critical ratio):  psi = choked factor
//   subsonic:                      psi = sqrt(2g/(g-1) (r^(2/g) - r^((g+1)/g))),
// evaluated as sqrt(max(0, 2g/(g-1) (r^(1/g) - r) r^(1/g))); the subsonic form takes 1/g and 2g/(g-1), which
// every gas keeps for its heat-capacity ratio. The engine's gases all have 1/g = 5/7, whose power has a cheaper
// form than the library's (within two units in the last place); other gases use the library's.
double SubsonicFlowFunction(double r, double inverseGamma, double flowCoefficient) {
    const double rRoot = inverseGamma == kFiveSevenths ? FiveSeventhsPower(r) : std::pow(r, inverseGamma);
    return std::sqrt(std::max(0.0, flowCoefficient * (rRoot - r) * rRoot));
}

double InverseGamma(double gamma) {
    return 1.0 / gamma;
}

double FlowCoefficient(double gamma) {
    return 2.0 * gamma / (gamma - 1.0);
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
    inverseGamma = InverseGamma(gamma);
    flowCoefficient = FlowCoefficient(gamma);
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
// Orifice flow
// ---------------------------------------------------------------------------------------------------------------

// The upstream side u is the one with the higher pressure (ties flow from a to b); its molar flux is
//   flux = psi(P_d / P_u) / sqrt(R T_u) * P_u * area,
// and the step moves flux * dt, at most a tenth of the smaller content of the two volumes. A closed orifice
// moves nothing whatever its volumes hold, so it is left before any division; about half the engine's orifices
// are closed at any time (the burst hole, and the whistle, drain and relief valves most of the time). The power
// inside psi uses the exponent and factor each gas keeps for its heat-capacity ratio.
double OrificeTransfer(const GasSystem& a, const GasSystem& b, double areaM2, double dt) {
    if (areaM2 == 0.0) {
        return 0.0;
    }
    const double pA = a.Pressure();
    const double pB = b.Pressure();
    const bool aUpstream = pA >= pB;
    const GasSystem& upstream = aUpstream ? a : b;
    const double pU = aUpstream ? pA : pB;
    const double pD = aUpstream ? pB : pA;
    const double tU = upstream.Temperature();
    // Gas too cold or too thin does not flow.
    if (!(tU >= kMinFlowState && pU >= kMinFlowState)) {
        return 0.0;
    }
    const double ratio = pD / pU;
    const double psi = ratio <= upstream.criticalRatio
                           ? upstream.chokedFactor
                           : SubsonicFlowFunction(ratio, upstream.inverseGamma, upstream.flowCoefficient);
    const double flux = psi / std::sqrt(kGasConstant * tU) * pU * areaM2;
    const double transfer = flux * dt;
    const double maxAmount = kMaxLaneShare * std::min(a.moles, b.moles);
    const double amount = transfer <= 0.0 ? 0.0 : (transfer < maxAmount ? transfer : maxAmount);
    const bool moves = transfer >= kMinTransfer && upstream.moles != 0.0 && a.volume != 0.0 && b.volume != 0.0;
    return moves ? (aUpstream ? amount : -amount) : 0.0;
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
