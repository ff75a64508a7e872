#pragma once

// Decoded sound as the rest of the media layer takes it. A damaged float file may hold a sample
// that is not a number or is infinite; one such sample made every filter after it (tone,
// stretcher, encoder, meter) output nothing but NaN for the rest of the track. It becomes 0,
// silence where the damage is. A finite sample far beyond full scale (1e30 has been seen) is
// clamped, so that what reaches the device and the encoders stays in range of what they take.

#include <cstddef>

namespace rz::media {

// About +36 dBFS: far above any real mix, whose peaks a float file may carry past 1, and low
// enough that no filter of ours can grow it past the range of a float.
inline constexpr float kMaxSample = 64.0f;

// Any thread; wait-free, no allocation. Makes `count` samples finite and within ±kMaxSample.
void keepSamplesFinite(float* samples, size_t count);

}  // namespace rz::media
