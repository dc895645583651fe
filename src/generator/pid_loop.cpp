// One PID loop's step and its saved state.
#include "generator/pid_loop.h"

#include "app/serializer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

double PidLoop::SmoothingCoefficient() const {
    // c = (1/R) / (1/(2 pi fc / h) + 1/R) with h = e^(smoothing - 1) lowering the cutoff fc as smoothing rises.
    // Written with h / (2 pi fc) so that a zero cutoff gives c = 0 (the output holds) instead of inf / inf.
    const double h = std::exp(smoothing - 1.0);
    const double cutoff = (largeError != 0) ? largeErrorCutoff : smallErrorCutoff;
    const double step = 1.0 / rate;
    const double c = step / (h / (2.0 * std::numbers::pi * cutoff) + step);
    return std::isfinite(c) ? c : 0.0;
}

void PidLoop::Step(double dt, double b, double c, double x, bool active) {
    const double err = x - c;
    if (std::abs(err) > errorThreshold) {
        holdTimer = holdTime;
        largeError = 1;
    } else if (holdTimer == 0.0f) {
        largeError = 0;
    }
    smoothingCoefficient = SmoothingCoefficient();

    if (armed == 0) {
        countdown = period;
        armed = 1;
    }
    countdown = std::max(countdown - dt, 0.0);
    elapsed += dt;

    if (armed != 0 && countdown == 0.0) {
        // The PID run integrates and differentiates over the time since the previous run, which is the period
        // when called often and the caller's dt when called less often than that.
        armed = 0;
        const double h = std::max(elapsed, period);
        elapsed = 0.0;
        double e = std::clamp(err, -errorClamp, errorClamp);
        if (oneSided != 0) {
            e = std::min(e, 0.0);
        }
        const double de = (h > 0.0) ? (e - previousError) / h : 0.0;
        const double gain = ki * responsiveness;
        if (!active) {
            // Track the control so that taking over starts from where it is.
            if (gain != 0.0) {
                integral = (b / responsiveness - kp * e - kd * de) / ki;
            }
            rawOutput = b;
            output = b;
        } else {
            if (gain != 0.0) {
                const double limit = std::abs(1.0 / gain); // anti-windup: the integral term alone saturates
                integral = std::clamp(integral + h * e, -limit, limit);
                integral = std::clamp(integral, integralMinimum, integralMaximum);
            }
            rawOutput = std::clamp((kp * e + ki * integral + kd * de) * responsiveness, outputMinimum, outputMaximum);
        }
        previousError = e;
    }

    output = (1.0 - smoothingCoefficient) * output + smoothingCoefficient * rawOutput;
    holdTimer = std::max(holdTimer - static_cast<float>(dt), 0.0f);
}

void PidLoop::SerializeState(Serializer& archive) {
    archive.SerializeDouble(rawOutput, 0.0, -DBL_MAX, DBL_MAX);
    archive.SerializeDouble(output, 0.0, -DBL_MAX, DBL_MAX);
    archive.SerializeDouble(countdown, 0.0, 0.0, DBL_MAX);
    archive.SerializeBool(armed);
    archive.SerializeDouble(integral, 0.0, -DBL_MAX, DBL_MAX);
    archive.SerializeDouble(previousError, 0.0, -DBL_MAX, DBL_MAX);
    archive.SerializeBool(largeError);
    archive.SerializeFloat(holdTimer, 0.0f, -FLT_MAX, FLT_MAX);
}
