/*
 * Replaces samples in place, testing for finiteness first because std::clamp would let NaN
 * through; 100 becomes 64.
 */
#include "media/source/finite_samples.h"

#include <algorithm>
#include <cmath>

namespace rz::media {

void keepSamplesFinite(float* samples, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const float sample = samples[i];
        samples[i] = std::isfinite(sample) ? std::clamp(sample, -kMaxSample, kMaxSample) : 0.0f;
    }
}

}  // namespace rz::media
