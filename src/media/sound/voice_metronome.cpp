// Where the voice's metronome is told the block went: the heard position after the block, of
// the lane heard by then (the block may have crossfaded to another). Audio thread; wait-free.

#include <algorithm>

#include "media/sound/voice.h"

namespace rz::media {

double Voice::heardAfter(const Bounds& bounds) const {
    const double p = heardPosition(lanes_[active_]);
    // As the block's own position: a seam's crossfade may reach just outside the range.
    return bounds.looping || bounds.selectionOnly
               ? std::clamp(p, static_cast<double>(bounds.lo), static_cast<double>(bounds.hi))
               : p;
}

}  // namespace rz::media
