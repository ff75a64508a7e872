/*
 * Holds the values the lanes share and signals changes after storing them. Zooms and scrolls alter
 * range_ first, then settle following, then emit rangeChanged through rangeMoved(); playback
 * reaches the same signal through follow_, which moves range_ itself.
 */
#include "view/view_state.h"

#include <algorithm>

#include "media/peaks/peaks.h"

namespace rz {

ViewState::ViewState(QObject* parent) : QObject(parent) {
    range_.reset(0, 1);
}

ViewState::~ViewState() = default;

void ViewState::setTrack(std::shared_ptr<const media::Peaks> peaks, int64_t length, int timeScale) {
    peaks_ = std::move(peaks);
    timeScale_ = std::max(timeScale, 1);
    range_.reset(length, range_.width());
    follow_.forget();
    playhead_ = {};
    passage_ = {};
    loops_.clear();
    markers_.clear();
    // Comes after the new values are stored: it may emit, and a directly connected slot then reads
    // only the new track.
    setFollowing(true);
    emit peaksChanged();
    emit marksChanged();
    rangeMoved();
}

void ViewState::setPeaks(std::shared_ptr<const media::Peaks> peaks) {
    peaks_ = std::move(peaks);
    emit peaksChanged();
}

void ViewState::setWidth(int width) {
    if (width != range_.width()) {
        range_.setWidth(width);
        rangeMoved();
    }
}

void ViewState::setLength(int64_t length) {
    range_.setLength(length);
    rangeMoved();
}

void ViewState::zoomAround(double x, double factor) {
    range_.zoomAround(x, factor);
    // Judged on the new range, so zooming out until the playhead shows turns following back on.
    setFollowing(range_.shows(playhead_.position));
    rangeMoved();
}

void ViewState::scrollBy(double frames) {
    scrollTo(range_.start() + frames);
}

void ViewState::scrollTo(double frame) {
    range_.scrollTo(frame);
    setFollowing(false);
    rangeMoved();
}

void ViewState::showSpan(double from, double to) {
    range_.showSpan(from, to);
    setFollowing(range_.shows(playhead_.position));
    rangeMoved();
}

void ViewState::setFollowing(bool on) {
    if (on != following_) {
        following_ = on;
        emit followingChanged(on);
    }
    // Done even when `on` is unchanged: a page turn's target is a start chosen for the old range.
    follow_.forget();
}

void ViewState::showPlayhead() {
    const int64_t at = playhead_.position;
    // Out of view, the playhead is met at once: at 5000, playing forwards with a span of 1000, the
    // start becomes about 4850.
    if (follow_.step(range_, at, at, playhead_.direction)) {
        rangeMoved();
    }
}

bool ViewState::movePlayhead(const ViewPlayhead& now) {
    const ViewPlayhead before = playhead_;
    playhead_ = now;
    if (now.position == before.position) {
        return false;
    }
    // The range moves before playheadMoved goes out, so directly connected lanes turn both
    // positions into columns of the new view.
    if (following_ && follow_.step(range_, before.position, now.position, now.direction)) {
        rangeMoved();
    }
    emit playheadMoved(before.position, now.position);
    return true;
}

void ViewState::setPassage(const ViewPassage& passage) {
    passage_ = passage;
    emit marksChanged();
}

void ViewState::setLoops(const QList<ViewLoop>& loops) {
    loops_ = loops;
    emit marksChanged();
}

void ViewState::setMarkers(const QList<ViewMarker>& markers) {
    markers_ = markers;
    emit marksChanged();
}

void ViewState::rangeMoved() {
    emit rangeChanged();
}

}  // namespace rz
