/*
 * Cuts a stretch of decoded stereo, arriving in pieces of any size, into fixed buckets and adds
 * their measurements to the shared Peaks. beginStretch sets the range, write queues sound or
 * silence in pending_, and take advances the position and flushes each full batch.
 */
#include "media/peaks/bucket_sink.h"

#include <algorithm>
#include <utility>

namespace rz::media {

BucketSink::BucketSink(std::shared_ptr<Peaks> peaks)
    : peaks_(std::move(peaks)), pending_(static_cast<size_t>(kBatchFrames * kChannels)) {}

void BucketSink::beginStretch(int64_t start, int64_t end) {
    next_ = start;
    end_ = end;
    filled_ = 0;
}

bool BucketSink::write(int64_t position, const float* interleaved, int64_t frames) {
    heardAny_ = true;
    // A gap the codec left reads as silence, as in the store; frames written again, or before
    // the stretch (the frames a pass decodes to find the track's start), are not measured.
    while (next_ < std::min(position, end_)) {
        // Limited to the batch's free room, so filled_ lands exactly on kBatchFrames and take
        // flushes.
        const int64_t n = std::min(std::min(position, end_) - next_, kBatchFrames - filled_);
        std::fill_n(pending_.begin() + filled_ * kChannels, n * kChannels, 0.0F);
        take(n);
    }
    // With next_ at 100, a piece of 50 frames at 80 loses its first 20.
    const int64_t skip = std::clamp<int64_t>(next_ - position, 0, frames);
    interleaved += skip * kChannels;
    frames = std::min(frames - skip, end_ - next_);
    while (frames > 0) {
        const int64_t n = std::min(frames, kBatchFrames - filled_);
        std::copy_n(interleaved, n * kChannels, pending_.begin() + filled_ * kChannels);
        take(n);
        interleaved += n * kChannels;
        frames -= n;
    }
    return !isWhole();
}

void BucketSink::take(int64_t frames) {
    filled_ += frames;
    next_ += frames;
    if (filled_ == kBatchFrames) {
        flush();
    }
}

void BucketSink::flush() {
    const int64_t f = Peaks::kFinestFrames;
    // Rounded up so a short last bucket counts: if f were 256, 600 frames would give three, the
    // last measuring 88.
    const int64_t count = (filled_ + f - 1) / f;
    for (int64_t i = 0; i < count; ++i) {
        batch_[static_cast<size_t>(i)] =
            Peaks::measure(pending_.data() + i * f * kChannels, std::min(f, filled_ - i * f));
    }
    if (count > 0) {
        peaks_->add((next_ - filled_) / f, batch_.data(), count);
    }
    filled_ = 0;
}

}  // namespace rz::media
