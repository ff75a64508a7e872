#pragma once

// The key of a whole sound: its chroma summed over the whole, correlated with the major and minor
// key profiles of Krumhansl and Kessler on all twelve tonics. The library's own key detector
// (GetKeyMode, as Debian packages it) names a plain C major progression F major and a D minor
// one G minor, its chromagram's frames unturned; turned, it still names the C major one F major.
// Any thread: pure.

#include <optional>

#include "analysis/harmony/chroma_frames.h"
#include "analysis/harmony/harmony_names.h"

namespace rz::harmony {

// nullopt when the frames hold no sound.
std::optional<Key> detectKey(const ChromaFrames& frames);

}  // namespace rz::harmony
