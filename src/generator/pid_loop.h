// One proportional-integral-derivative loop of the feedback controller: its parameters, its state and its step.
// Simulation thread only.
#pragma once

#include <cfloat>
#include <cstdint>

class Serializer;

struct PidLoop {
    // One control step of length dt (s) with b the control's current value, c the measurement and x the target.
    // An inactive loop tracks b so that it takes over without a jump. The PID arithmetic runs once per period;
    // it integrates and differentiates over the time elapsed since its previous run, so a caller whose dt
    // exceeds the period still integrates the real time.
    void Step(double dt, double b, double c, double x, bool active);
    // Output smoothing coefficient for the current error size, at the update rate.
    double SmoothingCoefficient() const;
    // The saved part of the state (see FeedbackController::Serialize).
    void SerializeState(Serializer& archive);

    uint8_t largeError = 0; // the error exceeded the threshold less than the hold time ago
    float holdTimer = 0.0f; // s
    float holdTime = 1.0f;  // s
    double rawOutput = 0.0; // last computed output
    double output = 0.0;    // smoothed output: what owners read
    double smoothingCoefficient = 0.0009110973459684181;
    double rate = 689.0;    // Hz, update rate the smoothing coefficient is computed for
    double countdown = 0.0; // s to the next PID run
    uint8_t armed = 0;      // a PID run is due when the countdown reaches 0
    double integral = 0.0;
    double previousError = 0.0;
    double elapsed = 0.0; // s since the previous PID run (not saved)
    double period = 0.0;  // s between PID runs
    double kp = 0.0;
    double ki = 0.0;
    double kd = 0.0;
    double errorThreshold = 0.0;
    double largeErrorCutoff = 0.0; // Hz
    double smallErrorCutoff = 0.0; // Hz
    double errorClamp = DBL_MAX;
    double responsiveness = 1.0; // gain multiplier, copied from the controller
    double smoothing = 1.0;      // output smoothing control, copied from the controller
    double outputMinimum = -1.0;
    double outputMaximum = 1.0;
    double integralMinimum = -DBL_MAX;
    double integralMaximum = DBL_MAX;
    uint8_t oneSided = 0; // only negative errors count
};
