#include "view/view_follow.h"

#include <algorithm>
#include <cmath>

namespace rz {

namespace {

// Page by page: the turn starts when the playhead is this far across the view, and ends with
// it this far in from the side it comes from, so that the music ahead shows.
constexpr double kTurnAt = 0.85;
constexpr double kLandAt = 0.15;
// A move of more than this part of the view in one step is a jump, not the music playing on.
constexpr double kLongestStep = 0.25;

}  // namespace

void ViewFollow::setMode(FollowMode mode) {
    mode_ = mode;
    pageTarget_.reset();
}

bool ViewFollow::step(ViewRange& view, int64_t before, int64_t now, int direction) {
    if (view.isWhole()) {
        pageTarget_.reset();
        return false;
    }
    const double span = view.span();
    const double start = view.start();
    const auto at = static_cast<double>(now);
    const double moved = at - static_cast<double>(before);
    // Playing on, as against a seek, the loop's wrap or a step of the keys.
    const bool playing =
        direction != 0 && moved * direction >= 0 && std::abs(moved) < span * kLongestStep;
    if (!view.shows(now)) {
        // Met at once where it is, as a seek shows it.
        pageTarget_.reset();
        view.scrollTo(direction < 0 ? at - span * (1 - kLandAt) : at - span * kLandAt);
        return view.start() != start;
    }
    if (!playing) {
        pageTarget_.reset();  // a jump within the view leaves the view where it is
        return false;
    }
    double target = start;
    if (mode_ == FollowMode::kKeepCentred) {
        target = at - span / 2;
    } else {
        const double x = (at - start) / span;
        const bool turn = direction < 0 ? x < 1 - kTurnAt : x > kTurnAt;
        if (pageTarget_) {
            // The target moves with the music: the playhead lands where it should.
            *pageTarget_ += at - static_cast<double>(before);
        } else if (turn) {
            pageTarget_ = direction < 0 ? at - span * (1 - kLandAt) : at - span * kLandAt;
        } else {
            return false;
        }
        target = *pageTarget_;
    }
    const double limit = std::abs(moved) + kCatchUpPixels * view.framesPerPixel();
    view.scrollTo(start + std::clamp(target - start, -limit, limit));
    // Landed, or held at the track's end.
    if (pageTarget_ &&
        (std::abs(view.start() - *pageTarget_) < view.framesPerPixel() || view.start() == start)) {
        pageTarget_.reset();
    }
    return view.start() != start;
}

}  // namespace rz
