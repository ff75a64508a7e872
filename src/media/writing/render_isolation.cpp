#include "media/writing/render_isolation.h"

#include <algorithm>
#include <cstring>

namespace rz::media {

namespace {
constexpr int kChannels = 2;
constexpr int64_t kChunk = 16384;  // frames handed to the isolation at a time
}  // namespace

RenderIsolation::RenderIsolation(int sampleRate, const IsolationSettings& settings)
    : active_(!settings.neutral()), isolation_(sampleRate) {
    isolation_.setSettings(settings);
    if (settings.panActive()) {
        toDrop_ = PanIsolator::kLatencyFrames;
        toDrain_ = PanIsolator::kLatencyFrames;
    }
}

int64_t RenderIsolation::process(float* interleaved, int64_t frames) {
    if (!active_) {
        return frames;
    }
    for (int64_t at = 0; at < frames; at += kChunk) {
        // The first frames start with the settings in full: there is nothing to crossfade from.
        isolation_.process(interleaved + at * kChannels,
                           static_cast<int>(std::min(kChunk, frames - at)), !started_);
        started_ = true;
    }
    const int64_t dropped = std::min(toDrop_, frames);
    toDrop_ -= dropped;
    std::memmove(interleaved, interleaved + dropped * kChannels,
                 static_cast<size_t>(frames - dropped) * kChannels * sizeof(float));
    return frames - dropped;
}

int64_t RenderIsolation::drain(float* out, int64_t frames) {
    int64_t made = 0;
    // Silence pushes the held frames out; what the delay dropped at the start is made up here.
    while (toDrain_ > 0 && made < frames) {
        const int64_t n = std::min(toDrain_, frames - made);
        std::fill(out + made * kChannels, out + (made + n) * kChannels, 0.0F);
        const int64_t kept = process(out + made * kChannels, n);
        toDrain_ -= n;
        made += kept;
    }
    return made;
}

}  // namespace rz::media
