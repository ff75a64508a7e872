#pragma once

// The pitch-class content of a sound over time: one frame of 12 energies (C up to B) every
// ~93 ms, from the QM DSP library's constant-Q chromagram over C3..C7, tuned to the track.
// Any thread; a computation owns its objects.

#include <array>
#include <cstddef>
#include <vector>

namespace rz::harmony {

using Chroma = std::array<double, 12>;

class ChromaFrames {
public:
    // `mono` at `sampleRate` (8000 and up), with its notes `tuningCents` off A = 440 Hz. An
    // empty sound (or a rate below 8000) gives no frames.
    ChromaFrames(const std::vector<float>& mono, int sampleRate, double tuningCents = 0.0);

    int size() const { return int(frames_.size()); }
    const Chroma& frame(int i) const { return frames_[size_t(i)]; }
    // The mean square level of the sound under frame i, for telling silence.
    double power(int i) const { return power_[size_t(i)]; }
    // Where frame i is centred, in seconds from the start of the sound.
    double time(int i) const { return firstTime_ + i * hopSeconds_; }
    double hopSeconds() const { return hopSeconds_; }

    // The sum of the frames centred in [from, to): what sounds there, before normalising.
    Chroma sum(double from, double to) const;
    // The share of those frames whose power is above `floor`; 0 when none lies there.
    double soundingShare(double from, double to, double floor) const;
    double loudestPower() const;

private:
    std::pair<int, int> framesIn(double from, double to) const;

    std::vector<Chroma> frames_;
    std::vector<double> power_;
    double firstTime_ = 0.0;
    double hopSeconds_ = 0.0;
};

}  // namespace rz::harmony
