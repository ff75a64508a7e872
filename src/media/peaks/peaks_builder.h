#pragma once

// Builds a track's Peaks on a thread of its own ("rz-peaks") by a decoding pass of its own over
// the file, from the start to the end at low priority, so that the whole waveform fills in
// however little of the track the playing store holds. Each decoded block is reduced to buckets
// at once: nothing more of the sound is kept than a batch of buckets' frames. The decoder is
// the player's own, at the store's sample rate, so that every bucket lies where its sound is
// heard.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace rz::media {

class DecodedFrames;
class MediaInput;
class Peaks;

class PeaksBuilder {
public:
    // Any thread but the audio thread: starts the thread, which opens `path` again. `frames`
    // are the playing store's: its sample rate and length, and its sound for the closest zoom.
    PeaksBuilder(std::string path, std::shared_ptr<const DecodedFrames> frames);
    // Stops the decoding under way (within one FFmpeg call) and joins the thread.
    ~PeaksBuilder();
    PeaksBuilder(const PeaksBuilder&) = delete;
    PeaksBuilder& operator=(const PeaksBuilder&) = delete;

    // Any thread. Shared with the views that draw it; outlives the builder as long as they do.
    std::shared_ptr<const Peaks> peaks() const { return peaks_; }
    // Any thread. The pass reached the end of the file and every bucket is built.
    bool isComplete() const { return complete_.load(std::memory_order_acquire); }

private:
    void run();
    void decode();

    const std::string path_;
    const std::shared_ptr<Peaks> peaks_;
    std::atomic<bool> complete_{false};
    std::mutex mutex_;
    bool stop_ = false;            // under mutex_
    MediaInput* input_ = nullptr;  // under mutex_: the input being read, to stop it
    std::thread thread_;
};

}  // namespace rz::media
