// Sound of the steam-engine model: the noise generators advanced by the per-sample step, and RenderAudio, which
// sums the joints, brake, piston, slide valve, six flow sources and the starter into channels 0 and 1.
// Simulation thread, once per audio sample.
//
// Sections: construction; noise generators; rendering; outflow smoothing; flow sources.
#include <algorithm>
#include <cmath>

#include "simulation/model_math.h"
#include "simulation/varnholt.h"
#include "simulation/varnholt_constants.h"

using namespace varnholt;

namespace {

constexpr double kAudioSampleStep = 1.0 / 44100.0; // s
constexpr double kAudioNoiseLevel = 0.58;          // typical level of the filtered noise
constexpr double kMolarMassAir = 0.02897;     // kg/mol
constexpr double kAudioSlowSmoothing = 442.0; // samples
constexpr double kSlowerSmoothing = 4411.0;   // samples

// Source positions (m) in the model's plane.
constexpr double kJointPosition[4] = {0.162579, -0.00520236, 0.0, 0.0};
constexpr double kBrakePosition[4] = {0.168, -0.0654, 0.0, 0.0};

// Noise weight of each joint (the crank pin is felt through the flywheel, hardly heard) and the speed factor
// of its brightness.
constexpr double kJointWeight[EngineSound::kJointCount] = {0.01, 1.0, 1.0, 1.0, 1.0};
constexpr double kJointBrightness[EngineSound::kJointCount] = {10.0, 60.0, 60.0, 60.0, 60.0};

double BlendAudio(double a, double b, double t) {
    return (1.0 - t) * a + t * b;
}

// erf(x) ~ 1 - 1 / (1 + a1 x + a2 x^2 + a3 x^3 + a4 x^4)^4 for x >= 0.
double ApproximateErf(double x) {
    const double d = 1.0 + x * (0.278393 + x * (0.230389 + x * (0.000972 + x * 0.078108)));
    const double d2 = d * d;
    return 1.0 - 1.0 / (d2 * d2);
}

// sin n x for the multiples the sound uses, from one sine-cosine pair: the double-angle formulas give 2x, 4x,
// 8x, 10x, 20x and 40x, and the angle sums 5x and 50x. Cheaper than a sine per multiple, equal up to rounding.
struct AngleMultiples {
    double sin1, sin2, sin5, sin10, sin20, sin50;
};

AngleMultiples MultiplesOf(AngleRotor::SineCosine x) {
    AngleMultiples m;
    const double s1 = x.sin;
    const double c1 = x.cos;
    const double s2 = 2.0 * s1 * c1;
    const double c2 = 1.0 - 2.0 * s1 * s1;
    const double s4 = 2.0 * s2 * c2;
    const double c4 = 1.0 - 2.0 * s2 * s2;
    const double s5 = s4 * c1 + c4 * s1;
    const double c5 = c4 * c1 - s4 * s1;
    const double s10 = 2.0 * s5 * c5;
    const double c10 = 1.0 - 2.0 * s5 * s5;
    const double s20 = 2.0 * s10 * c10;
    const double c20 = 1.0 - 2.0 * s10 * s10;
    const double s40 = 2.0 * s20 * c20;
    const double c40 = 1.0 - 2.0 * s20 * s20;
    m.sin1 = s1;
    m.sin2 = s2;
    m.sin5 = s5;
    m.sin10 = s10;
    m.sin20 = s20;
    m.sin50 = s40 * c10 + c40 * s10;
    return m;
}

void Place(FlowNoiseSource& source, double x, double y) {
    source.position[0] = x;
    source.position[1] = y;
}

} // namespace

// ============================================================================================================
// Construction
// ============================================================================================================

EngineSound::EngineSound() {
    SetFixedCutoffs();

    FlowNoiseSource& exhaust = flows[kExhaust];
    Place(exhaust, 0.134565, 0.034221);
    exhaust.SetSlowCutoff(1000.0);
    exhaust.turbulenceNoise.smoother.SetCutoff(1000.0);
    exhaust.minimumCutoff = 10.0;
    exhaust.maximumCutoff = 758.5;
    exhaust.minimumSpeed = 0.0;
    exhaust.maximumSpeed = 1.0;

    FlowNoiseSource& blowBy = flows[kBlowBy];
    blowBy.SetFlowCutoff(500.0);
    blowBy.minimumCutoff = 50.0;
    blowBy.maximumCutoff = 100.0;

    FlowNoiseSource& whistle = flows[kWhistle];
    Place(whistle, 0.063, 0.040678);
    whistle.SetFlowCutoff(44100.0);
    whistle.turbulenceGain = 0.05;
    whistle.normalizationWeight = 0.0;

    FlowNoiseSource& relief = flows[kRelief];
    Place(relief, -0.00727957, 0.0271178);
    relief.SetArea(kPi * 0.0015 * 0.0015);
    relief.SetFlowCutoff(5000.0);

    FlowNoiseSource& drain = flows[kDrain];
    Place(drain, -0.092, -0.046);
    drain.SetArea(kPi * 0.00025 * 0.00025);
    drain.SetFlowCutoff(5000.0);

    FlowNoiseSource& burst = flows[kBurst];
    Place(burst, 0.0239472, 0.0142292);
    burst.area = 1.96349540849375e-5;
    burst.width = 0.0025;
    burst.SetFlowCutoff(6000.0);
}

void EngineSound::SetFixedCutoffs() {
    mechanicalHighPass.SetCutoff(200.0);
    pistonVelocity.SetCutoff(500.0);
    sideForce.SetCutoff(500.0);
    crankSpeed.SetCutoff(1000.0);
    cavityFilter.SetCutoff(10.0);
    cylinderHighPass.SetCutoff(10.0);
    valveVelocity.SetCutoff(100.0);
    valveHighPass.SetCutoff(6000.0);
    jointHighPass.SetCutoff(200.0);
}

// ============================================================================================================
// Noise generators
// ============================================================================================================

// Before the thermodynamic step: the rumble, the smoothed piston, side-force and valve speeds, the valve noise
// and the crank speed.
void Varnholt::StepNoiseBeforeThermodynamics(double fraction) {
    const double omega = bodies[kCrank].angularVelocity;
    sound.mechanicalNoise.SetTarget(std::max(std::fabs(omega), 0.104719755) / kTwoPi * 1000.0 * 0.56 * 0.4466 + 250.8 -
                                    250.0 * current.brake);
    sound.mechanicalNoise.ProcessWithoutGain(2.0 * UniformDraw() - 1.0);

    const qor_scs::RigidBody& piston = bodies[kPiston];
    const qor_scs::RigidBody& valve = bodies[kSlideValve];
    interpolatedPistonVelocity = BlendAudio(piston.previousVelocityY, piston.velocityY, fraction);
    sound.pistonVelocity.Process(interpolatedPistonVelocity);
    sound.sideForce.Process(BlendAudio(previousJointLoads[0], jointLoads[0], fraction));
    sound.valveVelocity.Process(BlendAudio(valve.previousVelocityX, valve.velocityX, fraction));

    sound.valveNoise.SetTarget(std::fabs(sound.valveVelocity.Output()) * 1e5);
    sound.valveNoise.ProcessWithoutGain(2.0 * UniformDraw() - 1.0);
    sound.valveHighPass.Process(sound.valveNoise.noiseFilter.stage[3]);

    sound.crankSpeed.Process(std::fabs(omega));
}

// After the thermodynamic step: flywheel roughness, the brake rumble's high-pass, the cylinder's resonance and
// noise, and the joint noises scaled by their loads.
void Varnholt::StepNoiseAfterThermodynamics(double fraction) {
    const qor_scs::RigidBody& crank = bodies[kCrank];
    const double theta = BlendAudio(crank.previousAngle, crank.angle, fraction);
    // sin n theta for n = 1, 2, 5, 10, 20, 50 from one sine-cosine pair and the angle-sum formulas.
    const AngleMultiples m = MultiplesOf(sound.flywheelRotor.At(theta));
    const double y =
        Clamp01((0.05 * m.sin50 + 0.15 * m.sin20 + 0.1 * m.sin10 + 0.5 * m.sin5 + 0.7 * m.sin2 + m.sin1 + 2.0) * 0.25);
    sound.roughness = 0.6 * (1.0 - y) + y;

    sound.mechanicalHighPass.Process(sound.mechanicalNoise.noiseFilter.stage[2]);

    const double z = Clamp01(volumes[kCylinder].volume / (kPi * kBoreRadius * kBoreRadius) / 0.03);
    // sin 100 pi z and sin 200 z are the tenth multiples of sin 10 pi z and sin 20 z.
    const AngleMultiples a = MultiplesOf(sound.cavityRotors[0].At(10.0 * kPi * z));
    const AngleMultiples b = MultiplesOf(sound.cavityRotors[1].At(20.0 * z));
    sound.cavityProfile =
        Clamp01((a.sin1 + b.sin1 + a.sin10 + 1.1 * b.sin10 + 0.1 * std::sin(628.318530718) + 2.5) / 5.0);

    // The cylinder's noise channel is stepped with the joints' below; its draw comes first.
    NoiseChannelBank<EngineSound::kMechanismChannels>& noise = sound.mechanismNoise;
    double whiteNoise[EngineSound::kMechanismChannels];
    noise.target[EngineSound::kCylinderChannel] =
        std::min(std::fabs(sound.pistonVelocity.Output()), 0.2) * 4717.5 + 220.9;
    whiteNoise[EngineSound::kCylinderChannel] = 2.0 * UniformDraw() - 1.0;
    sound.cavityFilter.Process(sound.cavityProfile);

    // Relative angular velocity of the two bodies at each joint (one body for the pivot and the valve joint).
    const auto omega = [&](int body) {
        return BlendAudio(bodies[body].previousAngularVelocity, bodies[body].angularVelocity, fraction);
    };
    const double relative[EngineSound::kJointCount] = {omega(kCrank) - omega(kConnectingRod), omega(kRadiusLink),
                                                       omega(kEccentricRod) - omega(kRadiusLink),
                                                       omega(kEccentricRod) - omega(kValveRod), omega(kValveRod)};
    for (int j = 0; j < EngineSound::kJointCount; ++j) {
        const double load = BlendAudio(previousJointLoads[j + 1], jointLoads[j + 1], fraction);
        noise.target[j] = std::fabs(relative[j]) * kJointBrightness[j] + 10.0;
        whiteNoise[j] = (2.0 * UniformDraw() - 1.0) * load;
    }
    noise.Step(whiteNoise);
    sound.cylinderHighPass.Process(noise.noiseStage[3][EngineSound::kCylinderChannel]);
}

// ============================================================================================================
// Rendering
// ============================================================================================================

// Mechanical sounds fade in with speed (o to 300 rpm, r to 500 rpm) and out between 700 and 3500 rpm (t).
void Varnholt::RenderAudio(double* channels, const double* listener) {
    const double wc = sound.crankSpeed.Output();
    const double o = ClampLow((wc - 0.000104719755) / 31.415821780244997, 0.0, 1.0);
    const double h = ClampLow((wc - 73.3038285) / 293.215314, 0.0, 1.0);
    const double t = 0.24 * (1.0 - h);
    const double r = ClampLow((wc - 0.000104719755) / 52.359772780244995, 0.0, 1.0);

    double jointSum = 0.0;
    for (int j = 0; j < EngineSound::kJointCount; ++j) {
        jointSum += kJointWeight[j] * sound.mechanismNoise.noiseStage[2][j];
    }
    const double joints =
        sound.jointHighPass.Process(jointSum / kAudioNoiseLevel * 0.1 * ListenerLevel(kJointPosition, listener));
    double out = t * joints * 20.0 * o * 0.2 * 0.2;

    out += sound.roughness * current.brake * r * (sound.mechanicalHighPass.Output() / kAudioNoiseLevel * t) *
           ListenerLevel(kBrakePosition, listener) * 0.25;

    const double pistonPosition[4] = {kCrankCentreX, sound.filteredPistonPosition, 0.0, 0.0};
    const double force = std::fabs(sound.sideForce.Output());
    const double v = sound.pistonVelocity.Output();
    out += (ApproximateErf(force) * force + 0.5) * ListenerLevel(pistonPosition, listener) * t *
           (sound.cylinderHighPass.Output() / kAudioNoiseLevel) * sound.cavityFilter.Output() *
           ApproximateErf(std::fabs(v)) * v * 0.125;

    const double valvePosition[4] = {interpolatedValveX, kValveFaceHeight, 0.0, 0.0};
    out += ListenerLevel(valvePosition, listener) * t * (sound.valveHighPass.Output() / kAudioNoiseLevel) *
           sound.valveVelocity.Output() * 0.25 * 0.25;
    channels[0] += out;

    SmoothOutflows();
    RenderFlowSources(channels, listener);
    starter.RenderSound(&channels[0], kAudioSampleStep, listener);
}

// ============================================================================================================
// Outflow smoothing
// ============================================================================================================

// Outflows smoothed for the published state, the exhaust twice; the burst's smoothing slows from 1 ms to 0.5 s
// as its intensity decays.
void Varnholt::SmoothOutflows() {
    const double q[EngineSound::kOutflowCount] = {exhaustOutflow, reliefOutflow, whistleOutflow, drainOutflow,
                                                  burstOutflow};
    double* s = sound.smoothedOutflow;
    s[EngineSound::kOutExhaust] += (q[EngineSound::kOutExhaust] - s[EngineSound::kOutExhaust]) / kAudioSlowSmoothing;
    sound.slowExhaustOutflow += (s[EngineSound::kOutExhaust] - sound.slowExhaustOutflow) / kAudioSlowSmoothing;
    s[EngineSound::kOutRelief] += (q[EngineSound::kOutRelief] - s[EngineSound::kOutRelief]) / kSlowerSmoothing;
    s[EngineSound::kOutDrain] += (q[EngineSound::kOutDrain] - s[EngineSound::kOutDrain]) / kSlowerSmoothing;
    s[EngineSound::kOutWhistle] =
        0.8151571164510166 * s[EngineSound::kOutWhistle] + 0.18484288354898337 * q[EngineSound::kOutWhistle];
    const double b = 1.0 - burstIntensity;
    const double b3 = b * b * b;
    const double k = kAudioSampleStep / ((1.0 - b3) * 0.001 + b3 * 0.5 + kAudioSampleStep);
    s[EngineSound::kOutBurst] += (q[EngineSound::kOutBurst] - s[EngineSound::kOutBurst]) * k;
    for (int i = 0; i < EngineSound::kOutflowCount; ++i) {
        sound.outflowMagnitude[i] += (std::fabs(q[i]) - sound.outflowMagnitude[i]) / kSlowerSmoothing;
    }
    sound.smoothedCrankSpeed +=
        (std::fabs(bodies[kCrank].angularVelocity) - sound.smoothedCrankSpeed) / kSlowerSmoothing;
}

// ============================================================================================================
// Flow sources
// ============================================================================================================

// Each source hears its lane's outflow as a jet: v = (q / n_atm * V_atm) / A / dt, the flow's volume at
// atmospheric conditions through the orifice area per sample, and rho the density of the gas it leaves.
void Varnholt::RenderFlowSources(double* channels, const double* listener) {
    const GasSystem& atmosphere = volumes[kAtmosphere];
    const double c = DemonBlend();
    const double ms = sound.smoothedCrankSpeed;

    FlowNoiseSource& exhaust = sound.flows[EngineSound::kExhaust];
    exhaust.SetArea((7.0 * c + 1.0 - c) * 0.00070685834705775);
    const double m = ClampLow((ms - 52.3598775) / 52.3598775, 0.0, 1.0);
    exhaust.SetFlowCutoff(m * 5000.0 + (1.0 - m));

    FlowNoiseSource& blowBy = sound.flows[EngineSound::kBlowBy];
    blowBy.position[0] = kCrankCentreX;
    blowBy.position[1] = sound.filteredPistonPosition;
    blowBy.SetArea(std::max(blowByArea, 1e-10));

    FlowNoiseSource& whistle = sound.flows[EngineSound::kWhistle];
    if (whistle.area != whistleOutletArea / 0.6) {
        whistle.SetArea(whistleOutletArea / 0.6);
    }

    struct Route {
        int source;
        int lane;
        int volume;
        int channel;
        double gain;
    };
    static constexpr Route kRoutes[EngineSound::kFlowCount] = {
        {EngineSound::kExhaust, kLaneExhaustOutlet, kExhaust, 0, 1.0},
        {EngineSound::kBlowBy, kLaneBlowBy, kCylinder, 0, 0.02},
        {EngineSound::kWhistle, kLaneWhistleOutlet, kWhistleChamber, 1, 1.0},
        {EngineSound::kRelief, kLaneRelief, kBoilerSteam, 0, 0.0025},
        {EngineSound::kDrain, kLaneDrain, kBoilerSteam, 0, 0.0025},
        {EngineSound::kBurst, kLaneBurst, kBoilerSteam, 1, 1.0},
    };
    // The boiler's steam feeds three routes in a row; its density is taken once for them.
    int densityVolume = -1;
    double rho = 0.0;
    for (const Route& route : kRoutes) {
        FlowNoiseSource& source = sound.flows[route.source];
        const double q = laneFlows[route.lane];
        const double v = (q > 0.0 && atmosphere.moles > 0.0)
                             ? q / atmosphere.moles * atmosphere.volume / source.area / kAudioSampleStep
                             : 0.0;
        if (route.volume != densityVolume) {
            const GasSystem& from = volumes[route.volume];
            rho = from.volume > 0.0 ? from.moles * kMolarMassAir / from.volume : 0.0;
            densityVolume = route.volume;
        }
        const double noise = 2.0 * UniformDraw() - 1.0;
        channels[route.channel] += route.gain * source.Sample(v, q, rho, noise, kAudioSampleStep, listener);
    }
}
