// Reverberation: y = Σ comb_i(x) through four all-passes. Each comb feeds back its delayed output through a
// one-pole low-pass (the damping), so high frequencies die away first, as in a furnished room.
#include "synth_reverb.h"

#include <array>
#include <vector>

namespace assetgen {

namespace {

// Delay lengths in samples at 44.1 kHz, mutually prime-ish so the echoes do not line up into a pitch.
constexpr std::array<int, 8> kCombDelays = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr std::array<int, 4> kAllPassDelays = {556, 441, 341, 225};
constexpr float kAllPassFeedback = 0.5f;
constexpr float kInputGain = 0.015f; // keeps the sum of eight resonant combs near the input's level

class Comb {
public:
    explicit Comb(int delay) : line(static_cast<std::size_t>(delay), 0.0f) {}
    float Process(float x, float feedback, float damping) {
        const float y = line[at];
        filtered = y * (1.0f - damping) + filtered * damping;
        line[at] = x + filtered * feedback;
        if (++at == line.size()) {
            at = 0;
        }
        return y;
    }

private:
    std::vector<float> line;
    std::size_t at = 0;
    float filtered = 0.0f;
};

class AllPass {
public:
    explicit AllPass(int delay) : line(static_cast<std::size_t>(delay), 0.0f) {}
    float Process(float x) {
        const float delayed = line[at];
        line[at] = x + delayed * kAllPassFeedback;
        if (++at == line.size()) {
            at = 0;
        }
        return delayed - x;
    }

private:
    std::vector<float> line;
    std::size_t at = 0;
};

} // namespace

void Reverberate(Signal* signal, const ReverbSettings& settings) {
    std::vector<Comb> combs;
    for (const int delay : kCombDelays) {
        combs.emplace_back(delay);
    }
    std::vector<AllPass> allPasses;
    for (const int delay : kAllPassDelays) {
        allPasses.emplace_back(delay);
    }
    signal->Reserve(signal->Size() + Samples(settings.tailSeconds));
    for (float& sample : signal->samples) {
        const float input = sample * kInputGain;
        float wet = 0.0f;
        for (Comb& comb : combs) {
            wet += comb.Process(input, settings.roomSize, settings.damping);
        }
        for (AllPass& allPass : allPasses) {
            wet = allPass.Process(wet);
        }
        sample = settings.dry * sample + settings.wet * wet;
    }
}

} // namespace assetgen
