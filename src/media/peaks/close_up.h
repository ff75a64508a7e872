#pragma once

// The sound itself around the span a view shows at its closest zoom, wherever that is, decoded
// on demand from the file on a thread of its own ("rz-closeup") for the stretches the playing
// store does not hold (it holds only what lies near the playhead). One span is held at a time,
// a few seconds of it, so that a scroll at that zoom rarely asks again.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace rz::media {

class AudioDecoder;
class MediaInput;

class CloseUp {
public:
    // The most the view reads at once: a span wanted is held with as much again around it.
    static constexpr int64_t kHeldFrames = int64_t{1} << 18;

    // Any thread but the audio thread: starts the thread, which opens `path` when first asked.
    // `ready` is called on that thread each time a newly decoded span is held.
    CloseUp(std::string path, int sampleRate, std::function<void()> ready);
    // Stops the decoding under way (within one FFmpeg call) and joins the thread.
    ~CloseUp();
    CloseUp(const CloseUp&) = delete;
    CloseUp& operator=(const CloseUp&) = delete;

    // Any thread but the audio thread; does not wait for the decoding. Frames
    // [from, from + frames) are wanted: unless they are held or on their way, the span around
    // them is decoded next, in place of the one held.
    void want(int64_t from, int64_t frames);
    // Any thread but the audio thread. Copies interleaved stereo frames [from, from + frames)
    // of the span held and returns how many were copied, from the start.
    int64_t copy(int64_t from, float* out, int64_t frames) const;

private:
    struct Span {
        int64_t from = 0;
        int64_t frames = 0;
        bool covers(int64_t first, int64_t count) const {
            return first >= from && first + count <= from + frames;
        }
    };
    class SpanSink;

    void run();
    bool open();
    // False when the file cannot be read on, or the object is closing.
    bool decode(const Span& span);

    const std::string path_;
    const int sampleRate_;
    const std::function<void()> ready_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;            // under mutex_
    Span wanted_;                  // under mutex_: the span to decode next
    bool asked_ = false;           // under mutex_: wanted_ is not decoded yet
    int64_t heldFrom_ = 0;         // under mutex_
    std::vector<float> held_;      // under mutex_: interleaved, from heldFrom_
    MediaInput* input_ = nullptr;  // under mutex_ once open: to stop it
    // The thread's own.
    std::shared_ptr<SpanSink> sink_;
    std::unique_ptr<AudioDecoder> decoder_;
    std::thread thread_;
};

}  // namespace rz::media
