#pragma once

// The outline of a track's sound for drawing it: per bucket of frames and per channel the
// lowest and highest sample and the RMS, at a few levels of detail (512 frames, then each level
// eight times coarser). Quantised to a byte each: 6 bytes per bucket, about 2.3 MB per hour of
// 48 kHz stereo over all levels. Filled by the peaks builder as the sound decodes; a bucket not
// built yet reads as unknown. Kept with the movie in memory, never on disk.
//
// Threads: the builder's threads add buckets, each over its own stretch; any thread but the
// audio thread reads. All take a mutex that each holds for a copy of a few thousand buckets at
// most.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace rz::media {

class CloseUp;
class DecodedFrames;

class Peaks {
public:
    static constexpr int kChannels = 2;
    // 512 frames is 10.7 ms at 48 kHz: finer than that, the closest zoom reads the sound itself.
    static constexpr int64_t kFinestFrames = 512;
    static constexpr int64_t kLevelFactor = 8;
    static constexpr int kLevels = 3;  // 512, 4096 and 32768 frames per bucket

    struct Bucket {
        std::array<int8_t, kChannels> min{127, 127};  // min above max: not built yet
        std::array<int8_t, kChannels> max{-128, -128};
        std::array<uint8_t, kChannels> rms{};
        bool known() const { return min[0] <= max[0]; }
    };

    // What one column of a drawing covers, per channel, in -1..1 (RMS 0..1).
    struct Column {
        std::array<float, kChannels> min{};
        std::array<float, kChannels> max{};
        std::array<float, kChannels> rms{};
        bool known = false;
    };

    explicit Peaks(std::shared_ptr<const DecodedFrames> frames);

    // Any thread but the audio thread; wait-free.
    int sampleRate() const { return sampleRate_; }
    // The playing store's estimate until the builder has read to the end, then exact.
    int64_t lengthFrames() const;
    // Counts every addition, so that a view knows when to draw again.
    uint64_t generation() const { return generation_.load(std::memory_order_acquire); }
    // Frames from the start that are built without a gap.
    int64_t builtFrames() const { return builtFrames_.load(std::memory_order_acquire); }
    // Every bucket is built, up to the exact length.
    bool isComplete() const { return exactLength_.load(std::memory_order_acquire) >= 0; }

    // Any thread but the audio thread. `count` columns of `framesPerColumn` frames each from
    // frame `from`. Coarser than the finest bucket, from the buckets; finer, from the decoded
    // sound itself: the store's where it holds it, else the close-up's, which is asked for the
    // span when it does not hold it either (those columns are unknown until it comes).
    void columns(double from, double framesPerColumn, Column* out, int count) const;

    // Any thread. Memory held by the buckets of every level.
    int64_t bytes() const;

    // A builder thread. Stores finest buckets [first, first + count) and the coarser buckets
    // over them.
    void add(int64_t first, const Bucket* buckets, int64_t count);
    // The builder, before the peaks are shared: where the closest zoom's sound comes from
    // when the store does not hold it.
    void setCloseUp(std::weak_ptr<CloseUp> closeUp) { closeUp_ = std::move(closeUp); }
    // The close-up's thread. It holds a newly decoded span: a view draws again.
    void closeUpReady() { generation_.fetch_add(1, std::memory_order_acq_rel); }
    // A builder thread. Every bucket is built; the track is `lengthFrames` long.
    void finish(int64_t lengthFrames);

    // Any thread: the bucket of a stretch of interleaved stereo frames.
    static Bucket measure(const float* interleaved, int64_t frames);

private:
    bool rawColumns(double from, double framesPerColumn, Column* out, int count) const;

    const std::shared_ptr<const DecodedFrames> frames_;
    const int sampleRate_;
    std::weak_ptr<CloseUp> closeUp_;  // set before the peaks are shared
    mutable std::mutex mutex_;
    std::array<std::vector<Bucket>, kLevels> levels_;  // under mutex_
    int64_t builtBuckets_ = 0;  // under mutex_: finest buckets from the start without a gap
    std::atomic<uint64_t> generation_{0};
    std::atomic<int64_t> builtFrames_{0};
    std::atomic<int64_t> exactLength_{-1};  // -1 until finish()
};

}  // namespace rz::media
