#pragma once

// Beats, bars and tempo found in a track's sound by QM DSP: its complex-domain onset detection
// function, TempoTrackV2 for the beats, and DownBeat for the bars. The meter is the one of 3 or
// 4 beats a bar whose downbeats stand out most from the other beats.
//
// The sound is pushed a block at a time (mono, at the rate given); only the onset function
// (about 86 values a second) and a copy at about 2.7 kHz are held, so an hour costs tens of
// megabytes. One thread at a time; not for the audio thread.

#include <cstddef>
#include <memory>

#include "analysis/beat_grid.h"

namespace rz::analysis {

class BeatTracker {
public:
    // The rate the library's windows and comb filters are made for; other rates work too.
    static constexpr int kPreferredRate = 44100;

    explicit BeatTracker(int sampleRate);
    ~BeatTracker();
    BeatTracker(const BeatTracker&) = delete;
    BeatTracker& operator=(const BeatTracker&) = delete;

    void push(const float* mono, std::size_t count);
    // The grid of all the sound pushed; empty when it is too short or too quiet to hold a beat.
    // Once, after the last push.
    BeatGrid finish();

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace rz::analysis
