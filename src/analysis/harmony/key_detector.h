#pragma once

// The key of a whole sound, from the QM DSP library's key detector (GetKeyMode): it names a key
// for each stretch of ~0.7 s against the chroma of the last few seconds, and the key named for
// the longest time is the key of the sound. Any thread: a call owns its detector.

#include <optional>
#include <vector>

#include "analysis/harmony/harmony_names.h"

namespace rz::harmony {

// `mono` at `sampleRate` (8000 and up), its notes `tuningCents` off A = 440 Hz. nullopt when
// the sound is silent or shorter than one of the detector's blocks.
std::optional<Key> detectKey(const std::vector<float>& mono, int sampleRate,
                             double tuningCents = 0.0);

}  // namespace rz::harmony
