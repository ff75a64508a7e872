#pragma once

// How far a sound's notes sit from the equal-tempered scale on A = 440 Hz, in cents
// (-50..+50): the common offset of its spectral peaks from the nearest note. The peaks' offsets
// are gathered in a histogram whose mode is taken, so that the 5th and 7th harmonics (14 and 31
// cents flat of their tempered notes) do not pull the estimate. Any thread: pure.

#include <optional>
#include <vector>

namespace rz::harmony {

// nullopt when the sound holds no steady peak (silence, noise, too short for one window).
std::optional<double> estimateTuningCents(const std::vector<float>& mono, int sampleRate);

}  // namespace rz::harmony
