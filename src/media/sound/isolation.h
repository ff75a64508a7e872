#pragma once

// The part a musician wants to hear, taken out of the mix: the pan isolation first (it needs
// both channels as they are), then the channel choice and the band. Stereo, interleaved. While
// the pan isolation is on the sound comes out `PanIsolator::kLatencyFrames` late, which
// `latencyFrames` tells the heard clock.
//
// Threads: the constructor and `setSettings`/`setSampleRate` belong to one setting thread (the
// GUI thread), which computes the band's coefficients there and hands them over through a
// triple buffer, so neither side waits; the constructor makes the transform's plans under the
// planner's lock. `process` and `latencyFrames` belong to the processing thread (the audio
// thread, or an export's worker): wait-free, no allocation.

#include "media/common/isolation_settings.h"
#include "media/common/triple_buffer.h"
#include "media/sound/channel_band_filter.h"
#include "media/sound/pan_isolator.h"

namespace rz::media {

class Isolation {
public:
    // Setting thread. Neutral, for sound at `sampleRate`.
    explicit Isolation(double sampleRate);

    // Setting thread; wait-free. Taken at the next block, crossfaded in.
    void setSettings(const IsolationSettings& settings);
    // Setting thread. The rate of the sound `process` is given.
    void setSampleRate(double sampleRate);
    const IsolationSettings& settings() const { return settings_; }

    // Processing thread; wait-free. In place. With `immediate`, settings taken now apply at once
    // without a crossfade (for a stream that starts with them).
    void process(float* interleaved, int frames, bool immediate = false);
    // Processing thread. How late what `process` gave out last is, in frames.
    int latencyFrames() const { return pan_.latencyFrames(); }

private:
    struct Handover {
        PanIsolator::Setting pan;
        ChannelBandFilter::Setting band;
        double sampleRate = 48000;
    };
    void publish();

    // Setting thread's.
    IsolationSettings settings_;
    double sampleRate_;
    TripleBuffer<Handover> handover_;

    // Processing thread's.
    PanIsolator pan_;
    ChannelBandFilter band_;
};

}  // namespace rz::media
