/*
 * Keeps a view's zoom and first frame valid as the track, width or zoom changes. Operations that
 * alter the zoom hold it between closest() and widest() first, and clampStart() comes last because
 * its limit depends on the resulting span. reset() can do without it, since frame 0 is a valid
 * start at any zoom.
 */
#include "view/view_range.h"

#include <algorithm>
#include <cmath>

namespace rz {

namespace {

// A span shown on request (a loop) leaves this much of itself free on either side.
constexpr double kSpanMargin = 0.05;

}  // namespace

void ViewRange::reset(int64_t length, int width) {
    length_ = std::max<int64_t>(length, 0);
    width_ = std::max(width, 1);
    start_ = 0;
    framesPerPixel_ = widest();
}

void ViewRange::setWidth(int width) {
    // Asked before width_ changes, because widest() divides by it: a whole view stays whole at the
    // new width.
    const bool whole = isWhole();
    width_ = std::max(width, 1);
    framesPerPixel_ = whole ? widest() : std::clamp(framesPerPixel_, closest(), widest());
    clampStart();
}

void ViewRange::setLength(int64_t length) {
    const bool whole = isWhole();
    length_ = std::max<int64_t>(length, 0);
    framesPerPixel_ = whole ? widest() : std::clamp(framesPerPixel_, closest(), widest());
    clampStart();
}

bool ViewRange::isWhole() const {
    return framesPerPixel_ >= widest();
}

bool ViewRange::isClosest() const {
    return framesPerPixel_ <= closest();
}

double ViewRange::widest() const {
    // A 10-frame track in 800 pixels would need 0.0125 frames per pixel; closest(), 0.0625, wins,
    // so the view spans 50 frames and is both whole and closest.
    return std::max(static_cast<double>(length_) / width_, closest());
}

double ViewRange::closest() const {
    return 1.0 / kClosestPixelsPerFrame;
}

int64_t ViewRange::frameAt(double x) const {
    const auto frame = static_cast<int64_t>(std::floor(start_ + x * framesPerPixel_));
    return std::clamp<int64_t>(frame, 0, length_);
}

void ViewRange::zoomAround(double x, double factor) {
    const double anchor = start_ + x * framesPerPixel_;
    framesPerPixel_ = std::clamp(framesPerPixel_ * factor, closest(), widest());
    start_ = anchor - x * framesPerPixel_;
    clampStart();
}

void ViewRange::showSpan(double from, double to) {
    const double length = std::max(to - from, 1.0);
    const double margin = length * kSpanMargin;
    framesPerPixel_ = std::clamp((length + 2 * margin) / width_, closest(), widest());
    start_ = (from + to) / 2 - span() / 2;
    clampStart();
}

void ViewRange::scrollBy(double frames) {
    scrollTo(start_ + frames);
}

void ViewRange::scrollTo(double frame) {
    start_ = frame;
    clampStart();
}

void ViewRange::clampStart() {
    // With 1000 frames, 100 pixels and 3 frames per pixel, a start of 800 becomes 700 here, then
    // 699 on its column.
    start_ = std::clamp(start_, 0.0, std::max(0.0, static_cast<double>(length_) - span()));
    // On a whole column: the drawing of a view moved by whole columns is the old one shifted.
    start_ = std::floor(start_ / framesPerPixel_) * framesPerPixel_;
}

}  // namespace rz
