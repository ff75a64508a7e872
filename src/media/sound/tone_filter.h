#pragma once

// Bass and treble of a voice, on the player's 0..256 scale: 128 is flat, 0 and 256 are shelves
// of -12 dB and +12 dB (linear in dB between), bass a low shelf with its corner at 250 Hz and
// treble a high shelf with its corner at 4 kHz. Stereo, interleaved.
//
// Threads: the constructor and the setters run on the GUI thread (one caller at a time); they
// compute the coefficients there and hand them to the audio thread through a triple buffer, so
// neither side waits. `process` runs on the audio thread. A change is crossfaded over a few
// milliseconds so that moving a slider does not click.

#include "media/common/triple_buffer.h"
#include "media/sound/biquad.h"

namespace rz::media {

class ToneFilter {
public:
    static constexpr int kChannels = 2;
    static constexpr int kFlat = 128;
    static constexpr int kMax = 256;
    static constexpr double kShelfDb = 12.0;           // gain of a shelf at either end of the scale
    static constexpr double kBassCornerHz = 250.0;     // below this is what players call bass
    static constexpr double kTrebleCornerHz = 4000.0;  // above this, presence and air
    // 10 ms at 48 kHz: long enough that the switch of coefficients is not heard as a click,
    // short enough to follow a dragged slider.
    static constexpr int kCrossfadeFrames = 480;

    // GUI thread. Flat, for sound at `sampleRate` frames a second.
    explicit ToneFilter(double sampleRate);

    // GUI thread. Values outside 0..256 are clamped to it.
    void setBassAndTreble(int bass, int treble);
    // GUI thread. The rate of the sound that `process` is given (the device's).
    void setSampleRate(double sampleRate);

    // Audio thread; wait-free, no allocation. Filters `frames` interleaved stereo frames in
    // place. At bass and treble 128 the sound passes through unchanged, bit for bit.
    void process(float* interleaved, int frames);

    // Any thread. The shelf gain in dB for a value of the 0..256 scale.
    static double gainDb(int value);

private:
    enum Section { kBass, kTreble, kSections };
    struct Setting {
        BiquadCoefficients sections[kSections];
        bool flat = true;
    };
    struct Channel {
        BiquadState sections[kSections];
    };

    void publish();  // GUI thread
    static float runSetting(const Setting& setting, Channel& channel, float x);
    void processSteady(float* interleaved, int frames);
    void processCrossfade(float* interleaved, int frames);

    // GUI thread's.
    double sampleRate_;
    int bass_ = kFlat;
    int treble_ = kFlat;
    TripleBuffer<Setting> handover_;

    // Audio thread's.
    Setting current_;
    Setting next_;
    Channel currentState_[kChannels];
    Channel nextState_[kChannels];
    int crossfadeDone_ = -1;  // frames of the crossfade to `next_` done; -1 when none runs
};

}  // namespace rz::media
