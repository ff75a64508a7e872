#pragma once

// Which channels are heard (both as they are, left or right alone on both sides, the two mixed
// to mono, or left minus right) and a band of frequencies (a high-pass at its low edge and a
// low-pass at its high edge, each of the fourth order: 24 dB an octave). Stereo, interleaved.
//
// Threads: `make` is pure (any thread; the GUI thread computes a setting there and hands it
// over). `process` belongs to the one thread that processes (the audio thread, or the export's
// worker), wait-free and allocating nothing; a new setting is crossfaded over 10 ms, so that a
// switch or a moved control does not click.

#include "media/common/isolation_settings.h"
#include "media/sound/biquad.h"

namespace rz::media {

class ChannelBandFilter {
public:
    static constexpr int kChannels = 2;
    static constexpr int kCrossfadeFrames = 480;  // 10 ms at 48 kHz, as the tone's

    struct Setting {
        enum Section { kHigh1, kHigh2, kLow1, kLow2, kSections };
        float matrix[kChannels][kChannels] = {{1.0F, 0.0F}, {0.0F, 1.0F}};  // [out][in]
        BiquadCoefficients sections[kSections];
        bool flat = true;  // both channels as they are, no band: the sound passes bit for bit
    };

    // Any thread. The setting for sound at `sampleRate`; band edges at or above the Nyquist
    // frequency are left out.
    static Setting make(const IsolationSettings& settings, double sampleRate);

    // Processing thread; wait-free. In place, moving to `setting` when it differs from the last
    // one given (`changed`); with `immediate`, at once and without a crossfade.
    void process(float* interleaved, int frames, const Setting& setting, bool changed,
                 bool immediate = false);

private:
    struct Channel {
        BiquadState sections[Setting::kSections];
    };
    static void runFrame(const Setting& setting, Channel* state, float* frame);

    Setting current_;
    Setting next_;
    Channel currentState_[kChannels];
    Channel nextState_[kChannels];
    int crossfadeDone_ = -1;  // frames of the crossfade to `next_` done; -1 when none runs
    bool pending_ = false;    // a setting came during a crossfade: taken when it ends
};

}  // namespace rz::media
