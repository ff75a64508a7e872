#pragma once

// A playback stream on a PulseAudio server, or on PipeWire's PulseAudio layer, through
// libpulse's asynchronous API: float stereo, a short server buffer, and the server's own timing
// of what is heard. The server's thread (libpulse's threaded main loop, raised to real-time
// priority where the system allows) asks for sound as the buffer drains; each request is
// rendered there, block by block, each block told when its first frame will be heard, from the
// server's latency (interpolated between its timing updates).
//
// The buffer is short (kTargetLatencyMs in all) so that a change rendered at its head is heard
// soon; a user's PULSE_LATENCY_MSEC replaces it, as libpulse applies it to every stream.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;
struct pa_mainloop_api;
struct pa_defer_event;

namespace rz::media {

class PulseStream {
public:
    // Server thread; wait-free towards the GUI. Renders `frames` interleaved stereo frames into
    // `out`, the first heard at `audibleAtNs` (steady clock); false when the owner does not take
    // its sound from this stream now: silence is written then, once `resume` was called (before
    // that, nothing), so that the server keeps asking and the owner may take it back.
    using Render = bool (*)(void* owner, float* out, int frames, int64_t audibleAtNs);

    enum class Opened {
        kOpened,
        kNoServer,  // none runs, or it refused: nothing is waited for
        kNoAnswer,  // a server is there but did not answer in time
    };

    // What the server's buffer is asked to hold, from the frame rendered to the frame heard.
    static constexpr int kTargetLatencyMs = 30;
    // How long opening waits for a server to answer.
    static constexpr int kAnswerTimeoutMs = 1000;

    // Any thread. Whether the environment leaves the sound to a PulseAudio server: it does
    // unless SDL_AUDIODRIVER names a driver other than SDL's own PulseAudio one.
    static bool wanted();

    PulseStream(Render render, void* owner);
    ~PulseStream();  // GUI thread; closes
    PulseStream(const PulseStream&) = delete;
    PulseStream& operator=(const PulseStream&) = delete;

    // GUI thread. Connects and starts a stream at `rate`, waiting at most kAnswerTimeoutMs;
    // `error` says why not. Once it returns kOpened the render is called from the server's
    // thread until `close`.
    Opened open(int rate, std::string* error);
    // GUI thread. Returns once the render will not be called again.
    void close();
    bool isOpen() const { return stream_ != nullptr; }
    // Any thread; wait-free. The server went away or ended the stream since it opened.
    bool failed() const { return failed_.load(std::memory_order_acquire); }
    int rate() const { return rate_; }
    // GUI thread. Throws away what the server holds and has not played, then runs `whileHeld`
    // before the server thread renders again, so that what it sends is the next thing heard.
    void discardQueued(const std::function<void()>& whileHeld);
    // GUI thread. Has the server thread render what the server asks for, now that the owner
    // takes its sound from the stream.
    void resume();
    // GUI thread. What the server says of the buffer it gave the stream, for the log.
    std::string describe() const;

private:
    static void contextChanged(pa_context* context, void* self);
    static void streamChanged(pa_stream* stream, void* self);
    static void writeRequested(pa_stream* stream, size_t bytes, void* self);
    static void timingUpdated(pa_stream* stream, void* self);
    static void fillDeferred(pa_mainloop_api* api, pa_defer_event* event, void* self);
    // Server thread: renders and writes all the server asks for, once its timing is known.
    void fill();
    bool waitFor(const std::function<bool()>& done, int64_t deadlineNs);  // under the lock
    void raisePriority();

    Render render_;
    void* owner_;
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    int rate_ = 48000;
    std::atomic<bool> failed_{false};
    std::atomic<bool> resumed_{false};
    std::vector<float> block_;  // server thread only, once open
    int64_t lastTimingNs_ = 0;  // server thread: when the server's timing was last asked for
};

}  // namespace rz::media
