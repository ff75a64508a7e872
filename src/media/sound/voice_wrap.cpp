// A rate taken at the loop's wrap, and the count of wraps. The setter is the GUI thread's; the
// rest runs on the audio thread, wait-free, for the sounding lane only: a lane that the
// preparing thread starts takes the rate the voice has when it is handed over. A direct lane
// has no stretcher to take a rate in place; while one waits, a stretcher plays instead. A
// direct lane plans no count-in at its seams: one before each pass keeps a stretcher playing.

#include <rubberband/RubberBandStretcher.h>

#include <cmath>

#include "media/sound/voice.h"

namespace rz::media {

void Voice::setRateAtNextWrap(float rate) {
    wrapRate_.store(std::isfinite(rate) ? rate : 0.0f, std::memory_order_relaxed);
}

bool Voice::rateWaitsForWrap(const Lane& lane, const Scratch& scratch) const {
    return &scratch == &audioScratch_ && &lane == &lanes_[active_] && !lane.direct &&
           wrapRate_.load(std::memory_order_relaxed) != 0;
}

void Voice::wrap(Lane& lane, const Scratch& scratch, double stream) {
    if (&scratch != &audioScratch_ || &lane != &lanes_[active_]) {
        return;
    }
    wraps_.fetch_add(1, std::memory_order_relaxed);
    if (countInKind_.load(std::memory_order_relaxed) != 0 &&
        countInEveryPass_.load(std::memory_order_relaxed) && !lane.direct) {
        holdAtStream_ = stream;  // heard when the lane's output reaches the seam
        holdLane_ = active_;
    }
    float rate = wrapRate_.load(std::memory_order_relaxed);
    if (rate == 0 || (rate > 0) != (lane.cursor.direction > 0)) {
        return;  // none waits, or it would turn round: that is a seek's work, not a wrap's
    }
    if (lane.direct) {
        return;  // set during this block: the stretcher the next block starts takes it
    }
    if (!wrapRate_.compare_exchange_strong(rate, 0, std::memory_order_relaxed)) {
        return;  // a newer one came meanwhile: the next wrap takes that
    }
    // Taken only if no rate was set since this block began: the user's own change comes first.
    float asked = blockRate_;
    if (!rate_.compare_exchange_strong(asked, rate, std::memory_order_relaxed)) {
        return;
    }
    blockRate_ = rate;
    // The ratio the next block works out for this rate, so that it sees no change to make.
    const double speed = std::fabs(static_cast<double>(rate));
    lane.timeRatio = blockDeviceRate_ / (sourceRate_ * speed);
    lane.stretcher->setTimeRatio(lane.timeRatio);
    lane.retimed = true;
}

}  // namespace rz::media
