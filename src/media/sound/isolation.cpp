/*
 * Turns the settings and the sample rate into one complete handover on the setting side; each
 * processed block picks up the newest and runs the pan stage, then the band stage, over the same
 * buffer.
 */
#include "media/sound/isolation.h"

namespace rz::media {

Isolation::Isolation(double sampleRate) : sampleRate_(sampleRate) {
    publish();
}

void Isolation::setSettings(const IsolationSettings& settings) {
    settings_ = settings;
    publish();
}

void Isolation::setSampleRate(double sampleRate) {
    if (sampleRate == sampleRate_) {
        return;
    }
    sampleRate_ = sampleRate;
    publish();
}

void Isolation::publish() {
    Handover& h = handover_.write();
    h.pan.mode = settings_.pan;
    h.pan.position = settings_.panPosition;
    h.pan.width = settings_.panWidth;
    h.pan.keepBelowHz = settings_.keepBelowHz;
    h.band = ChannelBandFilter::make(settings_, sampleRate_);
    h.sampleRate = sampleRate_;
    handover_.publish();
}

// Real-time code from here: the processing thread, wait-free.
void Isolation::process(float* interleaved, int frames, bool immediate) {
    // Only the band filter is told of a change; the pan stage is given its setting and rate with
    // each block.
    const bool changed = handover_.take();
    const Handover& h = handover_.current();
    pan_.process(interleaved, frames, h.pan, h.sampleRate, immediate);
    band_.process(interleaved, frames, h.band, changed, immediate);
}

}  // namespace rz::media
