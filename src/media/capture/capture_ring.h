#pragma once

// A single-producer single-consumer ring of interleaved float frames between the capture
// callback (producer) and the recording writer (consumer). Both ends are wait-free: no lock, no
// allocation after construction, no system call.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace rz::media {

class CaptureRing {
public:
    // Any thread, before either end is used: holds `capacityFrames` frames of `channels`.
    CaptureRing(size_t capacityFrames, int channels)
        : channels_(static_cast<size_t>(channels)),
          capacityFrames_(capacityFrames),
          samples_(capacityFrames * static_cast<size_t>(channels)) {}

    CaptureRing(const CaptureRing&) = delete;
    CaptureRing& operator=(const CaptureRing&) = delete;

    size_t capacityFrames() const { return capacityFrames_; }

    // Producer (audio thread); wait-free. Copies as many of `frames` as fit and returns that
    // count; the rest is for the caller to account as lost.
    size_t write(const float* interleaved, size_t frames) {
        const uint64_t head = head_.load(std::memory_order_relaxed);
        const uint64_t tail = tail_.load(std::memory_order_acquire);
        const size_t room = capacityFrames_ - static_cast<size_t>(head - tail);
        const size_t count = std::min(frames, room);
        copyIn(head, interleaved, count);
        head_.store(head + count, std::memory_order_release);
        return count;
    }

    // Consumer (writer thread); wait-free. Copies up to `frames` frames into `out` and returns
    // how many.
    size_t read(float* out, size_t frames) {
        const uint64_t tail = tail_.load(std::memory_order_relaxed);
        const uint64_t head = head_.load(std::memory_order_acquire);
        const size_t count = std::min(frames, static_cast<size_t>(head - tail));
        copyOut(tail, out, count);
        tail_.store(tail + count, std::memory_order_release);
        return count;
    }

    // Consumer; wait-free. Throws away everything written so far.
    void discard() {
        tail_.store(head_.load(std::memory_order_acquire), std::memory_order_release);
    }

private:
    void copyIn(uint64_t position, const float* from, size_t frames) {
        const size_t start = static_cast<size_t>(position % capacityFrames_);
        const size_t first = std::min(frames, capacityFrames_ - start);
        std::memcpy(&samples_[start * channels_], from, first * channels_ * sizeof(float));
        std::memcpy(samples_.data(), from + first * channels_,
                    (frames - first) * channels_ * sizeof(float));
    }

    void copyOut(uint64_t position, float* to, size_t frames) const {
        const size_t start = static_cast<size_t>(position % capacityFrames_);
        const size_t first = std::min(frames, capacityFrames_ - start);
        std::memcpy(to, &samples_[start * channels_], first * channels_ * sizeof(float));
        std::memcpy(to + first * channels_, samples_.data(),
                    (frames - first) * channels_ * sizeof(float));
    }

    const size_t channels_;
    const size_t capacityFrames_;
    std::vector<float> samples_;
    // Frame counts since construction; 64 bits never wrap in practice (3 million years at 192 kHz).
    alignas(64) std::atomic<uint64_t> head_{0};
    alignas(64) std::atomic<uint64_t> tail_{0};
    static_assert(std::atomic<uint64_t>::is_always_lock_free);
};

}  // namespace rz::media
