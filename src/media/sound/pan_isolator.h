#pragma once

// What is panned at one place in the stereo field, kept alone or taken away, on a short-time
// Fourier transform of the two channels. Each bin's place is told by the balance of its two
// magnitudes, as the constant-power pan law sets it (a bin whose right magnitude is tan(a) of
// its left is at a / 45 degrees - 1, -1 hard left, 0 the centre, 1 hard right), and the bin is
// given one gain on both channels by how far that place is from the one asked for. So a part
// panned part-left is found as well as the centre, and what else a bin holds keeps its image.
// Bins below a chosen frequency pass as they are (the bass and the kick sit in the centre).
//
// Off, the sound passes through unchanged, bit for bit, with no delay. On, it comes out a fixed
// `kLatencyFrames` late: switching on first lets the transform fill, then crossfades from the
// sound as it is to the isolated sound; switching off crossfades back. A moved control eases the
// bins' gains to the new ones over a few transform frames.
//
// Threads: the constructor and destructor make and free the transform's plans under one
// process-wide lock (the planner is not thread-safe); `process` and `latencyFrames` belong to
// the one thread that processes (the audio thread, or the export's worker) and are wait-free,
// allocating nothing.

#include <array>
#include <memory>
#include <vector>

#include "media/common/isolation_settings.h"

namespace rz::media {

class PanIsolator {
public:
    static constexpr int kChannels = 2;
    // 2048 frames: bins 21.5 Hz apart at 44.1 kHz, fine enough to part voices from a bass line,
    // short enough (46 ms) that a note's attack is not smeared audibly. A quarter of it between
    // frames: Hann windows overlapping by three quarters add up to a constant.
    static constexpr int kFftSize = 2048;
    static constexpr int kHop = kFftSize / 4;
    static constexpr int kBins = kFftSize / 2 + 1;
    // A frame's sound is whole once the last transform frame over it is added in: the size of
    // one transform late.
    static constexpr int kLatencyFrames = kFftSize;
    // 20 ms at 48 kHz: the crossfade at switching on or off.
    static constexpr int kSwitchFrames = 1024;
    // Transform frames over which a moved control's gains are eased in (46 ms at 44.1 kHz).
    static constexpr int kEaseFrames = 4;
    // The narrowest span taken, in pan units either side: what an mp3's joint stereo leaves of
    // an exact centre still falls inside it.
    static constexpr float kNarrowestSpan = 0.05F;

    struct Setting {
        IsolationSettings::Pan mode = IsolationSettings::Pan::kOff;
        float position = 0.0F;
        float width = IsolationSettings::kDefaultWidth;
        float keepBelowHz = 0.0F;
        bool operator==(const Setting&) const = default;
    };

    // Makes the plans (under the planner's lock) and every buffer.
    PanIsolator();
    ~PanIsolator();
    PanIsolator(const PanIsolator&) = delete;
    PanIsolator& operator=(const PanIsolator&) = delete;

    // Processing thread; wait-free. Interleaved stereo in place, at `sampleRate`, moving to
    // `setting` (a change is crossfaded or eased as the header says). With `immediate` a change
    // of on or off takes effect at once with no crossfade, for a stream that starts with it
    // (an export), whose first `kLatencyFrames` frames out are then the transform filling.
    void process(float* interleaved, int frames, const Setting& setting, double sampleRate,
                 bool immediate = false);
    // Processing thread. How late what comes out now is, in frames: 0 while off, and from the
    // middle of the crossfade on when switching on.
    int latencyFrames() const { return latency_; }

    // Any thread. The gain of a bin at pan place `place` for `setting` (pure).
    static float gainAt(float place, const Setting& setting);

private:
    enum class State { kOff, kFilling, kFadingIn, kOn, kFadingOut };
    struct Plans;

    void transformFrame(double sampleRate);
    void computeGains(double sampleRate);

    std::unique_ptr<Plans> plans_;
    std::array<double, kFftSize> window_{};
    // Per channel: the last kFftSize frames in (the newest at `fill_`), the sum being built of
    // the transformed frames, and the hop of finished output being read out.
    std::array<std::vector<double>, kChannels> in_;
    std::array<std::vector<double>, kChannels> accumulated_;
    std::array<std::vector<float>, kChannels> out_;
    std::vector<float> gains_;  // per bin, as applied last
    std::vector<float> target_;
    // The newest frames in go from here to the end of `in_`; before it, the hops of earlier ones.
    static constexpr int kFirstFill = kFftSize - kHop;
    int fill_ = kFirstFill;
    State state_ = State::kOff;
    int stateFrames_ = 0;  // frames spent in the filling or fading state
    int easeLeft_ = 0;     // transform frames of easing still to go
    int latency_ = 0;
    Setting setting_;  // the one applied (mode kOff while off)
};

}  // namespace rz::media
