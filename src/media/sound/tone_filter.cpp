#include "media/sound/tone_filter.h"

#include <algorithm>

namespace rz::media {

ToneFilter::ToneFilter(double sampleRate) : sampleRate_(sampleRate) {}

double ToneFilter::gainDb(int value) {
    return (std::clamp(value, 0, kMax) - kFlat) * kShelfDb / (kMax - kFlat);
}

void ToneFilter::setBassAndTreble(int bass, int treble) {
    bass_ = std::clamp(bass, 0, kMax);
    treble_ = std::clamp(treble, 0, kMax);
    publish();
}

void ToneFilter::setSampleRate(double sampleRate) {
    sampleRate_ = sampleRate;
    publish();
}

void ToneFilter::publish() {
    Setting& setting = handover_.write();
    setting.sections[kBass] =
        BiquadCoefficients::lowShelf(sampleRate_, kBassCornerHz, gainDb(bass_));
    setting.sections[kTreble] =
        BiquadCoefficients::highShelf(sampleRate_, kTrebleCornerHz, gainDb(treble_));
    setting.flat = bass_ == kFlat && treble_ == kFlat;
    handover_.publish();
}

float ToneFilter::runSetting(const Setting& setting, Channel& channel, float x) {
    double y = x;
    for (int s = 0; s < kSections; ++s) {
        y = channel.sections[s].run(setting.sections[s], y);
    }
    return static_cast<float>(y);
}

void ToneFilter::process(float* interleaved, int frames) {
    if (crossfadeDone_ < 0 && handover_.take()) {
        // Start the new coefficients from the history of the running ones; the crossfade hides
        // the small transient that leaves.
        next_ = handover_.current();
        for (int c = 0; c < kChannels; ++c) {
            nextState_[c] = currentState_[c];
        }
        crossfadeDone_ = 0;
    }
    if (crossfadeDone_ >= 0) {
        processCrossfade(interleaved, frames);
    } else {
        processSteady(interleaved, frames);
    }
    for (Channel& channel : currentState_) {
        for (BiquadState& state : channel.sections) {
            state.restartIfNotFinite();
            state.flushDenormals();
        }
    }
    for (Channel& channel : nextState_) {
        for (BiquadState& state : channel.sections) {
            state.restartIfNotFinite();
        }
    }
}

void ToneFilter::processSteady(float* interleaved, int frames) {
    if (!current_.flat) {
        for (int i = 0; i < frames; ++i) {
            for (int c = 0; c < kChannels; ++c) {
                float& sample = interleaved[i * kChannels + c];
                sample = runSetting(current_, currentState_[c], sample);
            }
        }
        return;
    }
    // Nothing to do to the sound, but the history must follow it so that a later change starts
    // from where the sound is. Identity sections keep input and output alike.
    const int from = std::max(0, frames - 2);
    for (int i = from; i < frames; ++i) {
        for (int c = 0; c < kChannels; ++c) {
            runSetting(current_, currentState_[c], interleaved[i * kChannels + c]);
        }
    }
}

void ToneFilter::processCrossfade(float* interleaved, int frames) {
    int i = 0;
    for (; i < frames && crossfadeDone_ < kCrossfadeFrames; ++i) {
        const float toNext = static_cast<float>(crossfadeDone_ + 1) / kCrossfadeFrames;
        for (int c = 0; c < kChannels; ++c) {
            float& sample = interleaved[i * kChannels + c];
            const float before = runSetting(current_, currentState_[c], sample);
            const float after = runSetting(next_, nextState_[c], sample);
            sample = before + toNext * (after - before);
        }
        ++crossfadeDone_;
    }
    if (crossfadeDone_ < kCrossfadeFrames) {
        return;
    }
    current_ = next_;
    for (int c = 0; c < kChannels; ++c) {
        currentState_[c] = nextState_[c];
    }
    crossfadeDone_ = -1;
    // The rest of the block with the new setting alone (a newer one waits for the next block).
    processSteady(interleaved + i * kChannels, frames - i);
}

}  // namespace rz::media
