#pragma once

// Builds a track's Peaks from its decoded sound as the decoding goes, on a thread of its own
// ("rz-peaks"), so that the waveform fills in without waiting for the whole track. Frames not
// at hand yet are visited again until the decoding ends and every bucket is built.

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace rz::media {

class DecodedFrames;
class Peaks;

class PeaksBuilder {
public:
    // Any thread but the audio thread: starts the thread.
    explicit PeaksBuilder(std::shared_ptr<const DecodedFrames> frames);
    // Stops the thread and joins it (within one batch of buckets).
    ~PeaksBuilder();
    PeaksBuilder(const PeaksBuilder&) = delete;
    PeaksBuilder& operator=(const PeaksBuilder&) = delete;

    // Any thread. Shared with the views that draw it; outlives the builder as long as they do.
    std::shared_ptr<const Peaks> peaks() const { return peaks_; }
    // Any thread. Every bucket of the finished decoding is built.
    bool isComplete() const { return complete_.load(std::memory_order_acquire); }

private:
    void run();
    bool pass();
    int64_t buildRun(int64_t begin, int64_t end, bool reachesEnd);

    const std::shared_ptr<const DecodedFrames> frames_;
    const std::shared_ptr<Peaks> peaks_;
    std::vector<bool> built_;  // builder thread: finest buckets built
    int64_t firstUnbuilt_ = 0;
    std::vector<float> scratch_;
    std::atomic<bool> complete_{false};
    std::mutex mutex_;
    std::condition_variable wake_;
    std::atomic<bool> stop_{false};  // set under mutex_, so that a wait cannot miss it
    std::thread thread_;
};

}  // namespace rz::media
