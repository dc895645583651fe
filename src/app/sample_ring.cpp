// The audio output's mirror of the device buffer (simulation thread).
#include "app/sample_ring.h"

#include <algorithm>

// Holds 16-bit samples in a ring that Read copies from, going back to index 0 after the last
// sample. Initialize must come before Read, because Release frees the buffer and sets the size to
// 0.
void SampleRing::Initialize(int32_t rate, int32_t sampleCount) {
    size = std::max(sampleCount, 1);
    samples = std::make_unique<int16_t[]>(static_cast<size_t>(size));
    sampleRate = rate;
    sampleInterval = rate > 0 ? 1.0 / rate : 0.0;
    writePosition = 0;
}

void SampleRing::Release() {
    samples.reset();
    size = 0;
    writePosition = 0;
}

void SampleRing::Read(int16_t* destination, int64_t start, int32_t count) const {
    int32_t index = Wrap(start);
    for (int32_t i = 0; i < count; ++i) {
        destination[i] = samples[index];
        index = index + 1 == size ? 0 : index + 1;
    }
}
