// Real-time code: `process` runs on the audio thread (or the export's worker): no allocation, no
// lock, no I/O.

#include "media/sound/channel_band_filter.h"

namespace rz::media {

// Starts from a default Setting, whose matrix is the identity and whose sections copy their input,
// and replaces only what the settings ask for.
ChannelBandFilter::Setting ChannelBandFilter::make(const IsolationSettings& settings,
                                                   double sampleRate) {
    using C = IsolationSettings::Channels;
    Setting s;
    // Gives both outputs the same mix of the inputs: with weights 1 and -1, left 0.8 and right 0.3
    // come out as 0.5 on each side.
    auto both = [&s](float fromLeft, float fromRight) {
        for (auto& row : s.matrix) {
            row[0] = fromLeft;
            row[1] = fromRight;
        }
    };
    switch (settings.channels) {
        case C::kStereo:
            break;
        case C::kLeft:
            both(1.0F, 0.0F);
            break;
        case C::kRight:
            both(0.0F, 1.0F);
            break;
        case C::kMono:
            both(0.5F, 0.5F);  // the centre at its own level
            break;
        case C::kDifference:
            both(1.0F, -1.0F);  // a side wholly to one side at its own level
            break;
    }
    // The filters' formulas hold only below the Nyquist frequency.
    const double nyquist = sampleRate / 2 * 0.95;
    // An edge of 0 or less means no edge on that side. At 48000 Hz the limit is 22800 Hz, so a
    // high edge of 23000 leaves the low-pass out.
    const bool high = settings.bandLowHz > 0.0F && settings.bandLowHz < nyquist;
    const bool low = settings.bandHighHz > 0.0F && settings.bandHighHz < nyquist;
    for (int i = 0; i < 2; ++i) {
        const double q = BiquadCoefficients::kButterworthQ[i];
        if (high) {
            s.sections[Setting::kHigh1 + i] =
                BiquadCoefficients::highPass(sampleRate, settings.bandLowHz, q);
        }
        if (low) {
            s.sections[Setting::kLow1 + i] =
                BiquadCoefficients::lowPass(sampleRate, settings.bandHighHz, q);
        }
    }
    s.flat = settings.channels == C::kStereo && !high && !low;
    return s;
}

void ChannelBandFilter::runFrame(const Setting& setting, Channel* state, float* frame) {
    // Both inputs are kept first, since frame[0] is overwritten before the right output is mixed.
    const float in[kChannels] = {frame[0], frame[1]};
    for (int c = 0; c < kChannels; ++c) {
        double y = setting.matrix[c][0] * in[0] + setting.matrix[c][1] * in[1];
        for (int s = 0; s < Setting::kSections; ++s) {
            y = state[c].sections[s].run(setting.sections[s], y);
        }
        frame[c] = static_cast<float>(y);
    }
}

void ChannelBandFilter::process(float* interleaved, int frames, const Setting& setting,
                                bool changed, bool immediate) {
    // Remembered across calls, because a change during a crossfade has to wait. The setting taken
    // then is the one passed in that later call, so of several changes in between only the last is
    // used.
    pending_ = pending_ || changed;
    // A running crossfade is dropped here, but the filter histories carry on into the new setting.
    if (immediate && pending_) {
        current_ = setting;
        crossfadeDone_ = -1;
        pending_ = false;
    }
    int i = 0;
    // One block can end a crossfade and go on: with 100 frames of it left, a block of 512
    // crossfades 100 and does the other 412 in the next pass.
    while (i < frames) {
        if (crossfadeDone_ < 0 && pending_) {
            // The new setting starts from the history of the running one; the crossfade hides
            // the small transient that leaves.
            next_ = setting;
            for (int c = 0; c < kChannels; ++c) {
                nextState_[c] = currentState_[c];
            }
            crossfadeDone_ = 0;
            pending_ = false;
        }
        if (crossfadeDone_ < 0) {
            if (current_.flat) {
                // The history follows the sound as it is, for a later change to start from.
                for (; i < frames; ++i) {
                    // The filters run on a copy, so the samples themselves stay untouched.
                    float copy[kChannels] = {interleaved[2 * i], interleaved[2 * i + 1]};
                    runFrame(current_, currentState_, copy);
                }
            } else {
                for (; i < frames; ++i) {
                    runFrame(current_, currentState_, interleaved + 2 * i);
                }
            }
            break;
        }
        for (; i < frames && crossfadeDone_ < kCrossfadeFrames; ++i) {
            float* frame = interleaved + 2 * i;
            float before[kChannels] = {frame[0], frame[1]};
            float after[kChannels] = {frame[0], frame[1]};
            runFrame(current_, currentState_, before);
            runFrame(next_, nextState_, after);
            // Rises from 1/480 to exactly 1 on the last frame, so the swap to `next_` makes no
            // step.
            const float toNext = static_cast<float>(crossfadeDone_ + 1) / kCrossfadeFrames;
            for (int c = 0; c < kChannels; ++c) {
                frame[c] = before[c] + toNext * (after[c] - before[c]);
            }
            ++crossfadeDone_;
        }
        if (crossfadeDone_ >= kCrossfadeFrames) {
            current_ = next_;
            for (int c = 0; c < kChannels; ++c) {
                currentState_[c] = nextState_[c];
            }
            crossfadeDone_ = -1;
        }
    }
    // Done once a block, not each frame: a NaN in the history can last to the end of its block but
    // is not carried into the next.
    for (Channel* states : {currentState_, nextState_}) {
        for (int c = 0; c < kChannels; ++c) {
            for (BiquadState& state : states[c].sections) {
                state.restartIfNotFinite();
                state.flushDenormals();
            }
        }
    }
}

}  // namespace rz::media
