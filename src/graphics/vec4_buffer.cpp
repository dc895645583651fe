// Evenly spaced four-float samples with linear sampling.
#include "graphics/vec4_buffer.h"

#include <cmath>
#include <new>

void Vec4Buffer::Resize(float newMinimum, float newMaximum, uint64_t newCount) {
    minimum = newMinimum;
    maximum = newMaximum;
    if (capacity < newCount) {
        samples.reset(new (std::nothrow) koMath::Vector[newCount]());
        capacity = (samples != nullptr) ? newCount : 0;
    }
    count = (capacity < newCount) ? capacity : newCount;
}

// Between samples j and j + 1: t = (x - p_j) / ((maximum - minimum) / (count - 1)).
koMath::Vector Vec4Buffer::Interpolate(uint64_t j, float x) const {
    const float last = static_cast<float>(count - 1);
    const float fraction = static_cast<float>(j) / last;
    const float pj = (1.0f - fraction) * minimum + fraction * maximum;
    const float t = (x - pj) / ((maximum - minimum) / last);
    return koMath::Lerp(samples[j], samples[j + 1], t);
}

// The nearest sample k, then the interval on the side of x. Equal bounds never reach the interpolation: x is
// then at or beyond one of them.
koMath::Vector Vec4Buffer::Sample(float x) const {
    if (count == 0 || std::isnan(x)) {
        return {};
    }
    if (count == 1) {
        return samples[0];
    }
    const uint64_t last = count - 1;
    uint64_t k = 0;
    if (x >= maximum) {
        k = last;
    } else if (x <= minimum) {
        k = 0;
    } else {
        k = static_cast<uint64_t>((x - minimum) / (maximum - minimum) * static_cast<float>(last) + 0.5f);
        if (k > last) {
            k = last;
        }
    }
    const float fraction = static_cast<float>(k) / static_cast<float>(last);
    const float pk = (1.0f - fraction) * minimum + fraction * maximum;
    if (x > pk) {
        return (k == last) ? samples[last] : Interpolate(k, x);
    }
    if (x == pk) {
        return samples[k];
    }
    return (k == 0) ? samples[0] : Interpolate(k - 1, x);
}
