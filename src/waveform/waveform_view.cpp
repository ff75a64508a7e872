/*
 * Works out which track frames the strip shows from a start frame and a scale in frames per pixel.
 * Resizing, growing and zooming settle the scale first and clamp the start last, because the
 * furthest start allowed depends on the span that the scale gives. reset() needs no clamp, as it
 * starts at 0.
 */
#include "waveform/waveform_view.h"

#include <algorithm>
#include <cmath>

namespace rz {

namespace {

// A followed playhead lands this far into the view from the side it comes from, so that the
// music ahead of it shows.
constexpr double kFollowLead = 0.1;

}  // namespace

void WaveformView::reset(int64_t length, int sampleRate, int width) {
    length_ = std::max<int64_t>(length, 0);
    sampleRate_ = std::max(sampleRate, 1);
    width_ = std::max(width, 1);
    start_ = 0;
    framesPerPixel_ = widest();
}

void WaveformView::setWidth(int width) {
    // Asked before width_ changes, since widest() divides by it. With 48000 frames shown whole at
    // 200 pixels the scale is 240; at 100 pixels it must become 480, where clamping alone would
    // leave 240 and show half the track.
    const bool whole = isWhole();
    width_ = std::max(width, 1);
    framesPerPixel_ = whole ? widest() : std::clamp(framesPerPixel_, closest(), widest());
    clampStart();
}

void WaveformView::setLength(int64_t length) {
    const bool whole = isWhole();
    length_ = std::max<int64_t>(length, 0);
    framesPerPixel_ = whole ? widest() : std::clamp(framesPerPixel_, closest(), widest());
    clampStart();
}

bool WaveformView::isWhole() const {
    return framesPerPixel_ >= widest();
}

double WaveformView::widest() const {
    return std::max(static_cast<double>(length_) / width_, closest());
}

double WaveformView::closest() const {
    return kClosestSeconds * sampleRate_ / width_;
}

int64_t WaveformView::frameAt(double x) const {
    const auto frame = static_cast<int64_t>(std::floor(start_ + x * framesPerPixel_));
    return std::clamp<int64_t>(frame, 0, length_);
}

void WaveformView::zoomAround(double x, double factor) {
    const double anchor = start_ + x * framesPerPixel_;
    framesPerPixel_ = std::clamp(framesPerPixel_ * factor, closest(), widest());
    start_ = anchor - x * framesPerPixel_;
    clampStart();
}

void WaveformView::scrollBy(double frames) {
    scrollTo(start_ + frames);
}

void WaveformView::scrollTo(double frame) {
    start_ = frame;
    clampStart();
}

bool WaveformView::follow(int64_t playhead, int direction) {
    if (isWhole() || shows(playhead)) {
        return false;
    }
    const double lead = span() * kFollowLead;
    // With a span of 1000 and the playhead at 5000, the start becomes 4900 forwards or 4100
    // backwards.
    scrollTo(direction < 0 ? static_cast<double>(playhead) - span() + lead
                           : static_cast<double>(playhead) - lead);
    return true;
}

void WaveformView::clampStart() {
    // The inner max keeps the upper bound from falling below 0, which std::clamp forbids.
    start_ = std::clamp(start_, 0.0, std::max(0.0, static_cast<double>(length_) - span()));
}

}  // namespace rz
