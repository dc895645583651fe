// Ideal-gas control volume and the orifice flow between volumes. Simulation thread only (other
// subsystems only initialise and read volumes).
#pragma once

#include <array>
#include <cstdint>

constexpr double kGasConstant = 8.31446261815324; // J/(mol K)

// Mole fractions of the two species tracked; air is always 1 - vapour.
struct GasFractions {
    double air = 0.0;
    double vapour = 0.0;
};

// Critical pressure ratio (2/(g+1))^(g/(g-1)) below which an orifice chokes, for heat-capacity ratio g.
double CriticalPressureRatio(double gamma);
// Choked-flow factor sqrt(g) (2/(g+1))^((g+1)/(2(g-1))).
double ChokedFlowFactor(double gamma);

// A plain value embedded in its owner. Temperature, pressure and energy per mole are derived on demand.
class GasSystem {
public:
    GasSystem();

    // n = P V / (R T), E = f/2 n R T; momentum 0; flow constants from f.
    void Initialize(double pressurePa, double volumeM3, double temperatureK, GasFractions fractions,
                    int32_t newDegreesOfFreedom);
    // Keeps the volume and f: refills to the given pressure and temperature.
    void Reset(double pressurePa, double temperatureK, GasFractions fractions);
    // E += deltaJ, floored at 0; always 0 for an empty volume.
    void AddEnergy(double deltaJ);
    // Adds deltaMoles carrying energyPerMole (J/mol) and the incoming fractions; returns -deltaMoles.
    double Inject(double deltaMoles, double energyPerMole, GasFractions incoming);
    // Takes deltaMoles carrying energyPerMole and the outgoing fractions; moles and energy end >= 0. Returns
    // deltaMoles.
    double Remove(double deltaMoles, double energyPerMole, GasFractions outgoing);
    // Takes deltaMoles of its own make-up carrying energyPerMole: the fractions stay (0 once empty); moles and
    // energy end >= 0.
    void Release(double deltaMoles, double energyPerMole);
    // Adiabatic change to the new volume: E scales by (V_old/V_new)^gamma. A volume squeezed to 1e-10 m^3 or
    // less is emptied.
    void ChangeVolume(double newVolumeM3);
    // Damps the flow momentum by 1 - a/(a+b) and turns the lost kinetic energy into heat.
    void DissipateFlowEnergy(double a, double b);

    double Temperature() const;   // K; 0 when empty
    double Pressure() const;      // Pa; 0 when the volume is 0
    double EnergyPerMole() const; // J/mol; 0 when empty
    double Gamma() const { return 1.0 + 2.0 / degreesOfFreedom; }
    GasFractions Fractions() const { return {airFraction, vapourFraction}; }

    double moles = 0.0;     // mol
    double energy = 0.0;    // J, internal energy
    double volume = 0.0;    // m^3
    double momentumX = 0.0; // kg m/s, bulk flow momentum
    double momentumY = 0.0;
    double airFraction = 0.0;    // mole fraction
    double vapourFraction = 0.0; // mole fraction
    int32_t degreesOfFreedom = 5;
    double criticalRatio = 0.0; // set from degreesOfFreedom
    double chokedFactor = 0.0;  // set from degreesOfFreedom

private:
    void SetDegreesOfFreedom(int32_t f);
};

// Moves gas the way every orifice of the engine does: Release from the source with its energy per mole, then
// Inject into the destination with that energy per mole and the source's fractions.
void MoveGas(GasSystem& source, GasSystem& destination, double moles);

// Four orifices ("lanes") evaluated together, each joining a side a to a side b. Every item holds one value per
// lane, except the time step, which the four lanes share and which is read from its first place. Filled on the
// simulation thread by its owner (the engine fills its three blocks in place every sample).
struct alignas(32) FlowLaneBlock {
    double area[4];              // m^2, effective orifice area
    double timeStep[4];          // s, first place only
    double molesA[4];            // mol
    double molesB[4];            // mol
    double energyA[4];           // J
    double energyB[4];           // J
    double volumeA[4];           // m^3
    double volumeB[4];           // m^3
    double degreesOfFreedomA[4]; // f of side a, as a double
    double degreesOfFreedomB[4]; // f of side b, as a double
    double criticalRatioA[4];    // choking pressure ratio of side a's gas
    double criticalRatioB[4];
    double chokedFactorA[4]; // choked-flow factor of side a's gas
    double chokedFactorB[4];

    // Fills one lane (0..3) from the two volumes it joins and its orifice area; the time step is set apart. Inline:
    // the engine fills twelve lanes every sample.
    void SetLane(int lane, const GasSystem& a, const GasSystem& b, double areaM2) {
        area[lane] = areaM2;
        molesA[lane] = a.moles;
        molesB[lane] = b.moles;
        energyA[lane] = a.energy;
        energyB[lane] = b.energy;
        volumeA[lane] = a.volume;
        volumeB[lane] = b.volume;
        degreesOfFreedomA[lane] = a.degreesOfFreedom;
        degreesOfFreedomB[lane] = b.degreesOfFreedom;
        criticalRatioA[lane] = a.criticalRatio;
        criticalRatioB[lane] = b.criticalRatio;
        chokedFactorA[lane] = a.chokedFactor;
        chokedFactorB[lane] = b.chokedFactor;
    }
};
static_assert(sizeof(FlowLaneBlock) == 14 * 4 * sizeof(double), "flow-lane items are packed rows of four doubles");

// Moles moved in one time step through each lane, positive from side a to side b, at most a tenth of the smaller
// content of the lane's two volumes. The lanes are computed from the block alone, so every lane of a step sees the
// same state; the caller applies the transfers afterwards, one lane at a time in lane order.
std::array<double, 4> ComputeFlowLanes(const FlowLaneBlock& block);

// Orifice area (m^2) that passes `flowMolPerS` from upstream pressure p0 across a drop deltaP at temperature T
// with heat-capacity ratio gamma; 0 when the law gives no flow for any area.
double OrificeAreaForFlow(double flowMolPerS, double p0Pa, double deltaPPa, double temperatureK, double gamma);
// The area rated for a flow of `ratedFlow` at the standard test conditions (the whistle uses 0.015).
double RatedOrificeArea(double ratedFlow);
