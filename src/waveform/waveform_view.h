#pragma once

// Which stretch of the track the strip shows: its first frame and frames per pixel, with the
// zoom and scroll rules. Pure arithmetic; GUI thread.

#include <cstdint>

namespace rz {

class WaveformView {
public:
    // The closest zoom shows about this much across the strip (a beat's attack, a consonant).
    static constexpr double kClosestSeconds = 0.010;

    // A track of `length` frames at `sampleRate` in a strip `width` pixels wide, shown whole.
    void reset(int64_t length, int sampleRate, int width);
    // The strip was resized: the same first frame, the whole track still fitting at most.
    void setWidth(int width);
    // The track grew (its length became known better), keeping the zoom when zoomed in.
    void setLength(int64_t length);

    double start() const { return start_; }
    double framesPerPixel() const { return framesPerPixel_; }
    double span() const { return framesPerPixel_ * width_; }
    int64_t length() const { return length_; }
    bool isWhole() const;  // the whole track shows: nothing to scroll

    // The frame under pixel column `x` (its left edge), within the track.
    int64_t frameAt(double x) const;
    // The pixel position of `frame`.
    double xOf(double frame) const { return (frame - start_) / framesPerPixel_; }
    bool shows(int64_t frame) const { return frame >= start_ && frame < start_ + span(); }

    // Zooms by `factor` (below 1 closer) keeping the frame under `x` where it is.
    void zoomAround(double x, double factor);
    // Moves the view by `frames`, within the track.
    void scrollBy(double frames);
    // Puts the view's start at `frame`, within the track.
    void scrollTo(double frame);
    // Brings a playhead that left the view back into it, ahead of it in its direction of play
    // (-1 backwards); true when the view moved.
    bool follow(int64_t playhead, int direction);

private:
    double widest() const;
    double closest() const;
    void clampStart();

    int64_t length_ = 0;
    int sampleRate_ = 1;
    int width_ = 1;
    double start_ = 0;
    double framesPerPixel_ = 1;
};

}  // namespace rz
