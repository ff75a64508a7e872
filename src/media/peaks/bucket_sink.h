#pragma once

// Where one decoding pass of the peaks builder puts its frames: it takes them in order over its
// stretch of the track, [start, end), and turns each whole batch of them into buckets of the
// peaks; the frames themselves go no further. A stretch starts on a batch's first frame, so
// that the stretches of several passes meet on whole buckets.

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "media/peaks/peaks.h"
#include "media/source/frame_sink.h"

namespace rz::media {

class BucketSink final : public FrameSink {
public:
    // 64 buckets (32768 frames, 256 KiB) per addition: the peaks' mutex is held for the copy of
    // 384 bytes, and a view sees the track fill in steps of under a second.
    static constexpr int64_t kBatchFrames = 64 * Peaks::kFinestFrames;
    static constexpr int64_t kToTheEnd = std::numeric_limits<int64_t>::max();

    explicit BucketSink(std::shared_ptr<Peaks> peaks);

    // The decoding thread. The next stretch: `start` a multiple of kBatchFrames, `end`
    // kToTheEnd for the stretch that ends the track. Once the last one is whole, or flushed.
    void beginStretch(int64_t start, int64_t end);

    int sampleRate() const override { return peaks_->sampleRate(); }
    // The decoding thread. False once the stretch is whole: its decoding is done.
    bool write(int64_t position, const float* interleaved, int64_t frames) override;

    // The decoding thread. Whether any frame came, in a stretch or outside one.
    bool heardAny() const { return heardAny_; }
    // The decoding thread. The track's frame that comes next.
    int64_t next() const { return next_; }
    bool isWhole() const { return next_ >= end_; }
    // The decoding thread. The end of the track: the last, shorter bucket too.
    void flush();

private:
    void take(int64_t frames);

    const std::shared_ptr<Peaks> peaks_;
    int64_t end_ = kToTheEnd;
    std::vector<float> pending_;  // interleaved, from the batch's first frame
    std::array<Peaks::Bucket, kBatchFrames / Peaks::kFinestFrames> batch_{};
    int64_t filled_ = 0;  // frames in pending_
    int64_t next_ = 0;
    bool heardAny_ = false;
};

}  // namespace rz::media
