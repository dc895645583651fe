// Look-ahead gain stage (synthesiser worker thread).
#include "simulation/synthesizer_leveler.h"

#include <algorithm>
#include <cmath>

float SynthesizerLeveler::Process(float x) {
    // A sample that is not a number or overflowed counts as silence: taken into the envelope it would turn the
    // smoothed gain into NaN for good, and every later sample would be dropped as non-finite.
    if (!std::isfinite(x)) {
        x = 0.0f;
    }
    envelope = std::max(std::fabs(x), 0.9999f * envelope);
    if (envelope == 0.0f) {
        return 0.0f;
    }
    const float g = targetLevel / envelope;
    gain = 0.9f * gain + 0.1f * (g < minimumGain ? minimumGain : std::min(g, maximumGain));

    if (delayCount == kDelay) {
        delayStart = (delayStart + 1) % kDelay;
        delayCount -= 1;
    }
    delay[(delayStart + delayCount) % kDelay] = x;
    delayCount += 1;
    if (delayCount < kDelay) {
        return 0.0f;
    }
    return delay[delayStart] * gain;
}
