// Fractional search in an ascending float table.
#include "graphics/float_buffer.h"

#include <cfloat>
#include <cmath>
#include <new>

bool FloatBuffer::Allocate(uint64_t newCount) {
    values.reset(new (std::nothrow) float[newCount]);
    count = (values != nullptr) ? newCount : 0;
    return values != nullptr;
}

void FloatBuffer::Clear() {
    values.reset();
    count = 0;
}

// With v(-1) = -FLT_MAX and v(n) = FLT_MAX, h walks until v(h) <= x <= v(h + 1). The walk stops at h = -1 and
// h = n (x beyond the largest float), so it never reads outside the table. The nearest index i picks the closer
// of h and h + 1, and the fraction interpolates i / (n - 1) over the interval that holds x.
float FloatBuffer::FindNormalized(float x, int64_t hint, int64_t* newHint) const {
    const int64_t n = static_cast<int64_t>(count);
    if (n == 0) {
        return 0.0f;
    }
    if (n == 1 || std::isnan(x)) {
        *newHint = 0;
        return 0.0f;
    }
    const float* v = values.get();
    auto at = [&](int64_t index) { return index < 0 ? -FLT_MAX : (index >= n ? FLT_MAX : v[index]); };
    int64_t h = hint < 0 ? 0 : (hint > n - 1 ? n - 1 : hint);
    for (;;) {
        const float low = at(h);
        const float high = at(h + 1);
        if (x == low || x == high) {
            break;
        }
        if (x < low && h > -1) {
            --h;
        } else if (x > high && h < n) {
            ++h;
        } else {
            break;
        }
    }
    int64_t i = 0;
    if (h <= -1) {
        i = 0;
    } else if (h >= n - 1) {
        i = n - 1;
    } else {
        i = (v[h + 1] - x > x - v[h]) ? h : h + 1;
    }
    *newHint = i;
    const float last = static_cast<float>(n - 1);
    auto between = [&](int64_t a) {
        const float fa = static_cast<float>(a) / last;
        const float fb = static_cast<float>(a + 1) / last;
        if (v[a] == v[a + 1]) {
            return fa;
        }
        const float s = (x - v[a]) / (v[a + 1] - v[a]);
        return (1.0f - s) * fa + s * fb;
    };
    if (x > v[i]) {
        return (i == n - 1) ? 1.0f : between(i);
    }
    if (x == v[i]) {
        return static_cast<float>(i) / last;
    }
    return (i == 0) ? 0.0f : between(i - 1);
}
