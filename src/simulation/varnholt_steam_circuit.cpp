// Steam circuit of the engine model: six gas volumes joined by ten orifice lanes whose areas follow the
// controls, the slide valve, the relief valve, the whistle and the boiler's state; emissions for the
// visualisation and the exhaust average per revolution. Simulation thread, once per audio sample.
//
// Lanes (first volume -> second, positive flow):
//   0 throttle        boiler steam -> steam pipe        5 whistle inlet   boiler steam -> whistle chamber
//   1 admission       steam pipe -> cylinder           6 whistle outlet  whistle chamber -> atmosphere
//   2 exhaust port    cylinder -> exhaust              7 drain           boiler steam -> atmosphere
//   3 blow-by         cylinder -> atmosphere           8 exhaust outlet  exhaust -> atmosphere
//   4 relief valve    boiler steam -> atmosphere       9 burst hole      boiler steam -> atmosphere
#include <algorithm>
#include <array>
#include <cmath>

#include "simulation/model_math.h"
#include "simulation/varnholt.h"
#include "simulation/varnholt_constants.h"

using namespace varnholt;

namespace {

constexpr double kCylinderEnergyCapPressure = 13789509.579019157; // Pa (2000 psi)

// Orifices (m) and leaks.
constexpr double kThrottleRadius = 0.001;
constexpr double kAdmissionRadius = 0.001;
constexpr double kExhaustRadius = 0.001;
constexpr double kExhaustOutletRadius = 0.001;
constexpr double kAdmissionLeak = 0.001;
constexpr double kExhaustLeak = 0.001;
constexpr double kValveLeakFactor = 0.1;
constexpr double kPistonClearance = 1.27e-5;
constexpr double kReliefBoreRadius = 0.0015;
constexpr double kDrainRadius = 0.00025;

// Slide-valve ports (world x of the valve, m).
constexpr double kAdmissionLower = 0.126893;
constexpr double kAdmissionUpper = 0.129885;
constexpr double kAdmissionEdgeOffset = -0.0128266;
constexpr double kExhaustLower = 0.13279;
constexpr double kExhaustUpper = 0.13601;
constexpr double kExhaustCavityLower = -0.00368572;
constexpr double kExhaustCavityUpper = 0.00172354;

constexpr int kFlowBlockCount = (Varnholt::kLaneCount + 3) / 4; // four lanes to a block
constexpr int kBlockLaneCount = 4 * kFlowBlockCount;            // the lanes and the last block's spare lanes

struct LaneEnds {
    int from;
    int to;
};
// The two spare lanes join the atmosphere to itself and never open.
constexpr LaneEnds kLaneEnds[kBlockLaneCount] = {
    {Varnholt::kBoilerSteam, Varnholt::kSteamPipe},     {Varnholt::kSteamPipe, Varnholt::kCylinder},
    {Varnholt::kCylinder, Varnholt::kExhaust},          {Varnholt::kCylinder, Varnholt::kAtmosphere},
    {Varnholt::kBoilerSteam, Varnholt::kAtmosphere},    {Varnholt::kBoilerSteam, Varnholt::kWhistleChamber},
    {Varnholt::kWhistleChamber, Varnholt::kAtmosphere}, {Varnholt::kBoilerSteam, Varnholt::kAtmosphere},
    {Varnholt::kExhaust, Varnholt::kAtmosphere},        {Varnholt::kBoilerSteam, Varnholt::kAtmosphere},
    {Varnholt::kAtmosphere, Varnholt::kAtmosphere},     {Varnholt::kAtmosphere, Varnholt::kAtmosphere},
};

// Seal wear w: 0 for a seal in at least half condition, rising to 1 for a worn-out one.
double SealWear(double sealCondition) {
    return ClampLow(2.0 * (0.5 - sealCondition), 0.0, 1.0);
}

} // namespace

double Varnholt::CylinderVolumeFor(double pistonPosition) const {
    return kPi * kBoreRadius * kBoreRadius * std::clamp(cylinderHeadHeight - pistonPosition, 0.0005, 0.1);
}

double Varnholt::WhistleOutletFactor() const {
    double sum = 0.0;
    for (const WhistleResonator& r : whistle) {
        sum += r.level * r.displacement;
    }
    return ClampLow(0.5 + sum / kWhistleResonatorCount / whistleDisplacementLimit, 0.0, 2.0);
}

void Varnholt::SteamCircuitStep(double dt, double pistonPosition) {
    GasSystem& steam = volumes[kBoilerSteam];
    GasSystem& cylinder = volumes[kCylinder];
    GasSystem& atmosphere = volumes[kAtmosphere];

    atmosphere.Reset(parameters.ambientPressure, parameters.ambientTemperature, {1.0, 0.0});
    cylinder.ChangeVolume(CylinderVolumeFor(pistonPosition));
    steam.ChangeVolume(SteamSpaceVolume());
    cylinder.energy =
        std::min(cylinder.energy, 0.5 * cylinder.degreesOfFreedom * cylinder.volume * kCylinderEnergyCapPressure);

    // Ports: the admission edge uncovered by the valve, and the overlap of the valve's exhaust cavity with the
    // exhaust port as a share of the port.
    const double y = interpolatedValveX;
    admissionOpening =
        ClampLow((y + kAdmissionEdgeOffset - kAdmissionLower) / (kAdmissionUpper - kAdmissionLower), 0.0, 1.0);
    exhaustOpening =
        ClampLow((std::min(y + kExhaustCavityUpper, kExhaustUpper) - std::max(y + kExhaustCavityLower, kExhaustLower)) /
                     (kExhaustUpper - kExhaustLower),
                 0.0, 1.0);

    UpdateDamage(dt);
    const bool isBurst = burst != 0;

    // Relief valve: in equilibrium it starts to lift at (1 - set) * 300 psi gauge and is fully open 20 psi
    // higher; its lowest position limits the lift to 10 * set.
    const double set = current.reliefSetting;
    reliefValve.target = 15.0 * (1.0 - set);
    reliefValve.force = reliefValve.stiffness * (parameters.ambientPressure - steam.Pressure()) / kTwentyPsi;
    reliefValve.lowerLimit = -ClampLow(10.0 * set, 0.0, 1.0);

    // Lane areas (m^2).
    const double c = DemonBlend();
    const double s = 0.6 * (1.0 + 6.0 * c);
    const double w = 1.0 - 0.1 * c;
    const double leak = kValveLeakFactor * parameters.valveLeakMultiplier;
    const double wear = SealWear(pistonSealCondition);
    const double gap = ((1.0 - wear * wear) * parameters.sealClearanceFactor + 2.0 * wear * wear) * kPistonClearance;
    const double lift = Clamp01(-reliefValve.position);
    const double hole = 0.01 * (1.25 * burstIntensity + 0.25 * (1.0 - burstIntensity));
    double area[kBlockLaneCount] = {}; // the spare lanes stay closed
    area[kLaneThrottle] = s * kPi * kThrottleRadius * kThrottleRadius * (1.0 - current.throttle);
    area[kLaneAdmission] = s * kPi * kAdmissionRadius * kAdmissionRadius * (admissionOpening + leak * kAdmissionLeak);
    area[kLaneExhaustPort] = s * parameters.exhaustSizeFactor * kPi * kExhaustRadius * kExhaustRadius *
                             (exhaustOpening + leak * kExhaustLeak);
    area[kLaneBlowBy] = 0.6 * (kPi * (kBoreRadius + gap) * (kBoreRadius + gap) - kPi * kBoreRadius * kBoreRadius);
    area[kLaneRelief] =
        0.6 * kPi * kReliefBoreRadius * kReliefBoreRadius * lift * lift * lift * (lift * (6.0 * lift - 15.0) + 10.0);
    area[kLaneWhistleInlet] = w * whistleInletArea * current.whistle;
    area[kLaneWhistleOutlet] = WhistleOutletFactor() * w * whistleOutletArea;
    area[kLaneDrain] = 0.6 * kPi * kDrainRadius * kDrainRadius * current.drain * feedPump.DrainOpening();
    area[kLaneExhaustOutlet] = s * parameters.exhaustSizeFactor * kPi * kExhaustOutletRadius * kExhaustOutletRadius;
    area[kLaneBurst] = isBurst ? 0.6 * kPi * hole * hole : 0.0;
    blowByArea = area[kLaneBlowBy];

    // All flows from one snapshot of the volumes, four lanes to a block, then the transfers in lane order (the
    // burst hole only while burst). The blocks are filled in place on the stack.
    FlowLaneBlock blocks[kFlowBlockCount];
    // Unrolled, each lane's places and volumes are fixed addresses: about half the instructions of the loop.
#pragma GCC unroll 12
    for (int lane = 0; lane < kBlockLaneCount; ++lane) {
        blocks[lane / 4].SetLane(lane % 4, volumes[kLaneEnds[lane].from], volumes[kLaneEnds[lane].to], area[lane]);
    }
    for (int b = 0; b < kFlowBlockCount; ++b) {
        blocks[b].timeStep[0] = dt;
        const std::array<double, 4> moved = ComputeFlowLanes(blocks[b]);
        for (int i = 0; i < 4 && 4 * b + i < kLaneCount; ++i) {
            laneFlows[4 * b + i] = moved[i];
        }
    }
    const int transferCount = isBurst ? kLaneCount : kLaneBurst;
    for (int lane = 0; lane < transferCount; ++lane) {
        const double flow = laneFlows[lane];
        GasSystem& from = volumes[kLaneEnds[lane].from];
        GasSystem& to = volumes[kLaneEnds[lane].to];
        if (flow > 0.0) {
            MoveGas(from, to, flow);
        } else if (flow < 0.0) {
            MoveGas(to, from, -flow);
        }
    }
    exhaustOutflow = laneFlows[kLaneExhaustOutlet];
    reliefOutflow = laneFlows[kLaneRelief];
    whistleOutflow = laneFlows[kLaneWhistleOutlet];
    drainOutflow = laneFlows[kLaneDrain];
    burstOutflow = laneFlows[kLaneBurst];

    RecordEmissions(dt);

    for (int v : {kBoilerSteam, kSteamPipe, kCylinder, kAtmosphere, kWhistleChamber}) {
        volumes[v].DissipateFlowEnergy(dt, 0.5);
    }

    // Exhaust averaged over the last full turn of the crank.
    const double crankAngle = bodies[kCrank].angle;
    exhaustRate = exhaustOutflow / dt;
    exhaustRunningAngle += crankAngle - exhaustLastCrankAngle;
    exhaustLastCrankAngle = crankAngle;
    exhaustRunningSum += dt * exhaustRate;
    exhaustRunningTime += dt;
    if (std::fabs(exhaustRunningAngle) >= kTwoPi) {
        exhaustPerRevolution = exhaustRunningSum / exhaustRunningTime;
        exhaustRunningSum = 0.0;
        exhaustRunningTime = 0.0;
        exhaustRunningAngle = 0.0;
    }
}

// Gas leaving into the atmosphere, as its volume at atmospheric conditions, the share of it that is visible
// vapour, and a smoothed jet speed per outlet.
void Varnholt::RecordEmissions(double dt) {
    // Divisions by the atmosphere's moles and the step are taken once, as reciprocals (every sample, six outlets).
    const GasSystem& atmosphere = volumes[kAtmosphere];
    const double volumePerMole = atmosphere.moles > 0.0 ? atmosphere.volume / atmosphere.moles : 0.0; // m^3/mol
    const double perStep = 1.0 / dt;                                                               // 1/s
    const auto atmosphericVolume = [&](int lane) {
        const double flow = laneFlows[lane];
        return flow > 0.0 ? flow * volumePerMole : 0.0;
    };
    const double xc = volumes[kCylinder].vapourFraction;
    const double xb = volumes[kBoilerSteam].vapourFraction;
    const double xw = volumes[kWhistleChamber].vapourFraction;
    const double wear = SealWear(pistonSealCondition);
    const double whistleShare = 0.5 * current.whistle * atmosphericVolume(kLaneWhistleOutlet);

    double e[kOutletCount];
    double visible[kOutletCount];
    double speed[kOutletCount];
    e[kOutletExhaust] = atmosphericVolume(kLaneExhaustOutlet);
    visible[kOutletExhaust] = e[kOutletExhaust] * xc;
    speed[kOutletExhaust] = e[kOutletExhaust] * (perStep / 1.6e-5);
    e[kOutletRelief] = atmosphericVolume(kLaneRelief);
    visible[kOutletRelief] = e[kOutletRelief] * xb;
    speed[kOutletRelief] = e[kOutletRelief] * (perStep / 9e-6);
    for (int j : {kOutletWhistle, kOutletWhistleSecond}) {
        e[j] = whistleShare;
        visible[j] = whistleShare * xw;
        speed[j] = whistleShare * (perStep / 9e-6);
    }
    e[kOutletDrain] = atmosphericVolume(kLaneDrain);
    visible[kOutletDrain] = e[kOutletDrain] * xb;
    speed[kOutletDrain] = e[kOutletDrain] * (perStep / 9e-6);
    e[kOutletBurst] = 0.1 * atmosphericVolume(kLaneBurst);
    visible[kOutletBurst] = e[kOutletBurst] * xb;
    speed[kOutletBurst] = e[kOutletBurst] * (perStep / 5.29e-4);
    e[kOutletBlowBy] = atmosphericVolume(kLaneBlowBy);
    visible[kOutletBlowBy] = (wear + 0.05 * (1.0 - wear)) * e[kOutletBlowBy] * xc;
    speed[kOutletBlowBy] =
        ClampLow(2.0 * e[kOutletBlowBy] * (perStep / 1.5e-4), 0.1, 1.0) - std::min(interpolatedPistonVelocity, 0.0);

    const double a = dt / (dt + 1.0 / 60.0);
    for (int j = 0; j < kOutletCount; ++j) {
        gasEmission[j] += e[j];
        visibleSteamEmission[j] += visible[j];
        jetSpeed[j] = a * speed[j] + (1.0 - a) * jetSpeed[j];
    }
}
