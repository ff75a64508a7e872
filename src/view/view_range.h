#pragma once

// Which stretch of the track the detail view shows: its first frame and frames per pixel, with
// the zoom and scroll rules. The first frame always falls on a whole column, so that a view
// scrolled by whole columns can keep what it drew. Pure arithmetic; GUI thread.

#include <cstdint>

namespace rz {

class ViewRange {
public:
    // The closest zoom: a sample every this many pixels, so that single samples show apart.
    static constexpr double kClosestPixelsPerFrame = 16.0;

    // A track of `length` frames in a view `width` pixels wide, shown whole.
    void reset(int64_t length, int width);
    // The view was resized: the same first frame, the whole track still fitting at most.
    void setWidth(int width);
    // The track grew (its length became known better), keeping the zoom when zoomed in.
    void setLength(int64_t length);

    double start() const { return start_; }
    double framesPerPixel() const { return framesPerPixel_; }
    double span() const { return framesPerPixel_ * width_; }
    int width() const { return width_; }
    int64_t length() const { return length_; }
    bool isWhole() const;  // the whole track shows: nothing to scroll
    bool isClosest() const;

    // The frame under pixel column `x` (its left edge), within the track.
    int64_t frameAt(double x) const;
    // The pixel position of `frame`.
    double xOf(double frame) const { return (frame - start_) / framesPerPixel_; }
    bool shows(int64_t frame) const { return frame >= start_ && frame < start_ + span(); }

    // Zooms by `factor` (below 1 closer) keeping the frame under `x` where it is.
    void zoomAround(double x, double factor);
    // Shows frames [from, to) with a little room either side.
    void showSpan(double from, double to);
    // Moves the view by `frames`, within the track.
    void scrollBy(double frames);
    // Puts the view's start at `frame`, within the track.
    void scrollTo(double frame);

private:
    double widest() const;
    double closest() const;
    void clampStart();

    int64_t length_ = 0;
    int width_ = 1;
    double start_ = 0;
    double framesPerPixel_ = 1;
};

}  // namespace rz
