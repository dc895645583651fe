// Partitioned convolution: response set-up and the carry-over across a change (see the header).
#include "simulation/partitioned_convolver.h"

#include <algorithm>

void PartitionedConvolver::SetImpulse(int32_t newLength, const float* h) {
    // What the old response still owes: its output for silent input, faded by c(k)^2 (full for three quarters of
    // its length, then down to 0).
    std::vector<float> pending(static_cast<size_t>(length));
    const float last = static_cast<float>(std::max(length - 1, 1));
    for (int32_t k = 0; k < length; ++k) {
        const float c = std::clamp(4.0f * (1.0f - static_cast<float>(k) / last), 0.0f, 1.0f);
        pending[k] = Process(0.0f) * c * c;
    }

    const bool zeroTap = newLength < 1 || h == nullptr;
    length = std::max(newLength, 1);
    const float zero = 0.0f;
    direct.SetImpulse(zeroTap ? 1 : std::min(length, kDirectTaps), zeroTap ? &zero : h);
    direct.Reset();
    stages.clear();
    for (int64_t block = kDirectTaps; block < length && !zeroTap; block *= kStageGrowth) {
        const int64_t end = std::min<int64_t>(block * kStageGrowth, length);
        stages.push_back(std::make_unique<FftConvolutionStage>(static_cast<int32_t>(block), h + block,
                                                               static_cast<int32_t>(end - block)));
    }
    carry = std::move(pending);
    carried = 0;
}

void PartitionedConvolver::Reset() {
    direct.Reset();
    for (const std::unique_ptr<FftConvolutionStage>& stage : stages) {
        stage->Reset();
    }
    carry.clear();
    carried = 0;
}
