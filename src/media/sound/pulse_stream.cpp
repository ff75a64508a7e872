/*
 * Plays stereo float sound through a PulseAudio server, pulling each block from the owner's render
 * callback on the main loop's own thread. Opening connects a context and then a stream, which
 * stays corked until resume() queues a first fill on that thread and uncorks it. After that, write
 * requests and timing updates both lead to fill(), which tells the callback when each block will
 * be heard. The main loop's lock guards the context and the stream: the library's callbacks run
 * with it held, and calls from other threads take it. A lost connection only raises failed_, and
 * close() does the teardown.
 */
#include "media/sound/pulse_stream.h"

#include <SDL2/SDL.h>
#include <pthread.h>
#include <pulse/pulseaudio.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace rz::media {
namespace {

constexpr int kChannels = 2;
// Two 4-byte floats make 8 bytes a frame, so a full block of 1024 frames is 8192 bytes.
constexpr size_t kFrameBytes = kChannels * sizeof(float);
constexpr int kRenderFrames = 1024;  // frames rendered and written at a time
// A least spacing, not a timer: it is checked only when fill() happens to run.
constexpr int64_t kTimingEveryNs = 100'000'000;
// Above the server's own real-time threads (PulseAudio's run at 5, PipeWire's data loop at 88
// is a separate process), low enough to leave the system's own watchdogs room.
constexpr int kRealtimePriority = 10;

// Steady time, so a change of the wall clock moves no deadline. The audible times given to the
// render callback are on this clock too.
int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Both states are final. A wait has to end on them as well as on success, or a refused connection
// would use up the whole timeout.
bool contextGone(pa_context_state_t state) {
    return state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED;
}

bool streamGone(pa_stream_state_t state) {
    return state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED;
}

// Lives on waitFor()'s stack, whose timer is freed before it goes. The plain bool is enough
// because both sides touch it with the loop's lock held.
struct Deadline {
    pa_threaded_mainloop* loop = nullptr;
    bool passed = false;
};

void deadlinePassed(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* data) {
    auto* deadline = static_cast<Deadline*>(data);
    deadline->passed = true;
    pa_threaded_mainloop_signal(deadline->loop, 0);
}

}  // namespace

// Follows the variable SDL itself reads: unset or empty means yes, "alsa" means no.
bool PulseStream::wanted() {
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    return driver == nullptr || *driver == '\0' || std::strcmp(driver, "pulseaudio") == 0 ||
           std::strcmp(driver, "pulse") == 0;
}

PulseStream::PulseStream(Render render, void* owner) : render_(render), owner_(owner) {
    // Allocated once, 2048 samples, so that rendering reuses it and fill() never has to grow it.
    block_.assign(size_t{kChannels} * kRenderFrames, 0.0f);
}

PulseStream::~PulseStream() {
    close();
}

// The caller holds the loop's lock and is not on the loop's thread: the wait gives the lock up
// while asleep, which lets the callbacks run and signal. A signal may come from an unrelated
// change, so the condition is tested again after each one.
bool PulseStream::waitFor(const std::function<bool()>& done, int64_t deadlineNs) {
    Deadline deadline{loop_, false};
    // The deadline is on the steady clock and the timer on the library's own, so only the time
    // left is carried over. A deadline already past gives 0, and the timer fires at once.
    const int64_t leftUs = std::max<int64_t>(0, (deadlineNs - nowNs()) / 1000);
    pa_time_event* timer =
        pa_context_rttime_new(context_, pa_rtclock_now() + leftUs, &deadlinePassed, &deadline);
    while (!done() && !deadline.passed) {
        pa_threaded_mainloop_wait(loop_);
    }
    pa_threaded_mainloop_get_api(loop_)->time_free(timer);
    // Asked once more, so that an answer arriving together with the deadline still counts.
    return done();
}

PulseStream::Opened PulseStream::open(int rate, std::string* error) {
    close();
    failed_.store(false);
    resumed_.store(false);
    rate_ = rate;
    // One deadline for both waits below: what the context uses up is no longer there for the
    // stream.
    const int64_t deadline = nowNs() + int64_t{kAnswerTimeoutMs} * 1'000'000;
    loop_ = pa_threaded_mainloop_new();
    if (loop_ == nullptr) {
        *error = "no main loop";
        return Opened::kNoServer;
    }
    pa_threaded_mainloop_set_name(loop_, "rz-sound");
    if (pa_threaded_mainloop_start(loop_) < 0) {
        pa_threaded_mainloop_free(loop_);
        loop_ = nullptr;
        *error = "its thread did not start";
        return Opened::kNoServer;
    }
    // The server's thread renders the sound: raised once, on that thread, before any of it.
    pa_threaded_mainloop_once_unlocked(
        loop_,
        [](pa_threaded_mainloop*, void* self) { static_cast<PulseStream*>(self)->raisePriority(); },
        this);
    // The loop's thread is already running, so the context and stream are built under its lock,
    // which waitFor() also needs.
    pa_threaded_mainloop_lock(loop_);
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "Rehearza");
    // Every failure but a timeout leaves or sets this value; only a ready context raises it to
    // opened.
    Opened result = Opened::kNoServer;
    if (context_ != nullptr) {
        pa_context_set_state_callback(context_, &PulseStream::contextChanged, this);
        // Without autospawn, a machine with no server running gets an error here and no server is
        // started for it.
        if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
            *error = pa_strerror(pa_context_errno(context_));
        } else {
            const bool settled = waitFor(
                [this] {
                    const pa_context_state_t s = pa_context_get_state(context_);
                    return s == PA_CONTEXT_READY || contextGone(s);
                },
                deadline);
            if (!settled) {
                result = Opened::kNoAnswer;
                *error = "no answer within " + std::to_string(kAnswerTimeoutMs) + " ms";
            } else if (pa_context_get_state(context_) != PA_CONTEXT_READY) {
                *error = pa_strerror(pa_context_errno(context_));
            } else {
                result = Opened::kOpened;
            }
        }
    } else {
        *error = "no context";
    }
    if (result == Opened::kOpened) {
        pa_sample_spec sampleFormat{};
        sampleFormat.format = PA_SAMPLE_FLOAT32NE;
        sampleFormat.channels = kChannels;
        sampleFormat.rate = static_cast<uint32_t>(rate);
        pa_channel_map map;
        pa_channel_map_init_stereo(&map);
        stream_ = pa_stream_new(context_, "Rehearza", &sampleFormat, &map);
        pa_buffer_attr attr{};
        attr.maxlength = static_cast<uint32_t>(-1);
        // In bytes: each millisecond at 48 kHz is 48 frames, or 384 bytes. The fields set to -1
        // leave the choice to the server.
        attr.tlength =
            static_cast<uint32_t>(pa_usec_to_bytes(kTargetLatencyMs * 1000, &sampleFormat));
        attr.prebuf = static_cast<uint32_t>(-1);  // playing begins once the buffer is full
        attr.minreq = static_cast<uint32_t>(-1);
        attr.fragsize = static_cast<uint32_t>(-1);
        // Started corked, and uncorked once the owner has filled its buffer: the sink starts it
        // with all of it there, so that its first frames play without a gap behind them.
        const auto flags = static_cast<pa_stream_flags_t>(
            PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_ADJUST_LATENCY |
            PA_STREAM_START_CORKED);
        if (stream_ == nullptr) {
            result = Opened::kNoServer;
            *error = pa_strerror(pa_context_errno(context_));
        } else {
            // Set before connecting, so that no state change or first timing is missed by the wait
            // below.
            pa_stream_set_state_callback(stream_, &PulseStream::streamChanged, this);
            pa_stream_set_write_callback(stream_, &PulseStream::writeRequested, this);
            pa_stream_set_latency_update_callback(stream_, &PulseStream::timingUpdated, this);
            if (pa_stream_connect_playback(stream_, nullptr, &attr, flags, nullptr, nullptr) < 0) {
                result = Opened::kNoServer;
                *error = pa_strerror(pa_context_errno(context_));
            } else {
                // Ready, and its timing known, so that the first block is placed right.
                const bool ready = waitFor(
                    [this] {
                        const pa_stream_state_t s = pa_stream_get_state(stream_);
                        return streamGone(s) ||
                               (s == PA_STREAM_READY && pa_stream_get_timing_info(stream_));
                    },
                    deadline);
                if (!ready) {
                    result = Opened::kNoAnswer;
                    *error = "the stream was not ready within " + std::to_string(kAnswerTimeoutMs) +
                             " ms";
                } else if (pa_stream_get_state(stream_) != PA_STREAM_READY) {
                    result = Opened::kNoServer;
                    *error = pa_strerror(pa_context_errno(context_));
                }
            }
        }
    }
    // Released before close(), which stops the loop: stopping joins its thread, and that thread
    // may need the lock to finish.
    pa_threaded_mainloop_unlock(loop_);
    if (result != Opened::kOpened) {
        close();
    }
    return result;
}

void PulseStream::resume() {
    if (loop_ == nullptr) {
        return;
    }
    pa_threaded_mainloop_lock(loop_);
    // Set before the fill is queued, so that a render with nothing to give is already answered
    // with silence.
    resumed_.store(true, std::memory_order_release);
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
    // Queued rather than called here, since rendering belongs to the loop's thread.
    api->defer_new(api, &PulseStream::fillDeferred, this);
    pa_threaded_mainloop_unlock(loop_);
}

void PulseStream::fillDeferred(pa_mainloop_api* api, pa_defer_event* event, void* data) {
    // A deferred event fires on every turn of the loop until it is freed; freeing it first makes
    // this run once.
    api->defer_free(event);
    auto* self = static_cast<PulseStream*>(data);
    self->fill();
    // Only 1 means corked; 0 is playing already and a negative value is an error. Dropping the
    // operation's reference does not cancel it.
    if (pa_stream_is_corked(self->stream_) == 1) {
        if (pa_operation* op = pa_stream_cork(self->stream_, 0, nullptr, nullptr)) {
            pa_operation_unref(op);
        }
    }
}

// The callbacks are taken off first, so that disconnecting calls nothing in this object, and the
// stream goes before the context it belongs to. A repeated call finds no loop and returns. Not to
// be called from the loop's own thread, which it joins.
void PulseStream::close() {
    if (loop_ == nullptr) {
        return;
    }
    pa_threaded_mainloop_lock(loop_);
    if (stream_ != nullptr) {
        pa_stream_set_state_callback(stream_, nullptr, nullptr);
        pa_stream_set_write_callback(stream_, nullptr, nullptr);
        pa_stream_set_latency_update_callback(stream_, nullptr, nullptr);
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
        stream_ = nullptr;
    }
    if (context_ != nullptr) {
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        context_ = nullptr;
    }
    pa_threaded_mainloop_unlock(loop_);
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
    loop_ = nullptr;
}

// The owner's change runs under the lock, so no block can be rendered between the flush request
// and that change. It runs without a loop too, so the owner can rely on it happening. Keep it
// short: the sound thread waits meanwhile.
void PulseStream::discardQueued(const std::function<void()>& whileHeld) {
    if (loop_ == nullptr) {
        whileHeld();
        return;
    }
    pa_threaded_mainloop_lock(loop_);
    if (stream_ != nullptr && pa_stream_get_state(stream_) == PA_STREAM_READY) {
        // The server asks for the buffer again at once; the write waits for the timing that
        // follows the flush, which places the new sound.
        if (pa_operation* op = pa_stream_flush(stream_, nullptr, nullptr)) {
            pa_operation_unref(op);
        }
    }
    whileHeld();
    pa_threaded_mainloop_unlock(loop_);
}

std::string PulseStream::describe() const {
    if (loop_ == nullptr || stream_ == nullptr) {
        return "closed";
    }
    pa_threaded_mainloop_lock(loop_);
    std::string text = pa_context_get_server(context_) ? pa_context_get_server(context_) : "?";
    // These are the sizes the server granted, which may differ from those asked for. At 48 kHz,
    // 3840 bytes read as 10 ms.
    if (const pa_buffer_attr* attr = pa_stream_get_buffer_attr(stream_)) {
        const pa_sample_spec* sampleFormat = pa_stream_get_sample_spec(stream_);
        text += ", " + std::to_string(pa_bytes_to_usec(attr->tlength, sampleFormat) / 1000) +
                " ms buffer, asked for every " +
                std::to_string(pa_bytes_to_usec(attr->minreq, sampleFormat) / 1000) + " ms";
    }
    pa_threaded_mainloop_unlock(loop_);
    return text;
}

void PulseStream::contextChanged(pa_context* context, void* data) {
    auto* self = static_cast<PulseStream*>(data);
    const pa_context_state_t state = pa_context_get_state(context);
    if (contextGone(state)) {
        self->failed_.store(true, std::memory_order_release);
    }
    pa_threaded_mainloop_signal(self->loop_, 0);
}

void PulseStream::streamChanged(pa_stream* stream, void* data) {
    auto* self = static_cast<PulseStream*>(data);
    if (streamGone(pa_stream_get_state(stream))) {
        // A stream can end while its context lives on, so it raises the same flag by itself.
        self->failed_.store(true, std::memory_order_release);
    }
    pa_threaded_mainloop_signal(self->loop_, 0);
}

void PulseStream::writeRequested(pa_stream*, size_t, void* data) {
    // The size asked for is ignored, because fill() reads the writable size itself and is also
    // called where none is given.
    static_cast<PulseStream*>(data)->fill();
}

void PulseStream::timingUpdated(pa_stream*, void* data) {
    auto* self = static_cast<PulseStream*>(data);
    // Timing arriving is not a change of state, so this signal is what wakes open() when it waits
    // for the first timing.
    pa_threaded_mainloop_signal(self->loop_, 0);
    self->fill();
}

void PulseStream::fill() {
    if (stream_ == nullptr || pa_stream_get_state(stream_) != PA_STREAM_READY) {
        return;
    }
    size_t bytes = pa_stream_writable_size(stream_);
    if (bytes == static_cast<size_t>(-1)) {
        return;
    }
    // libpulse asks for the server's timing less and less often (up to every 1.5 s) and
    // interpolates between, and its guess of the sink's pace drifts by milliseconds meanwhile,
    // most after a flush: asked for more often, the placing stays within a few milliseconds.
    const int64_t now = nowNs();
    if (now - lastTimingNs_ > kTimingEveryNs) {
        // Stamped even if the request fails, so that failures are not retried at every call.
        lastTimingNs_ = now;
        if (pa_operation* op = pa_stream_update_timing_info(stream_, nullptr, nullptr)) {
            pa_operation_unref(op);
        }
    }
    // With 20000 bytes writable this writes 1024, 1024 and 452 frames. The latency is read anew
    // for each, because every write moves the write index: a full block at 48 kHz puts the next
    // one 21.3 ms later.
    while (bytes >= kFrameBytes) {
        pa_usec_t latencyUs = 0;
        int negative = 0;
        // Unknown for a moment after a flush: the timing update that follows calls again.
        if (pa_stream_get_latency(stream_, &latencyUs, &negative) < 0) {
            return;
        }
        const int frames = static_cast<int>(std::min<size_t>(bytes / kFrameBytes, kRenderFrames));
        // What is written now is heard once everything before it is: the latency from the write
        // index, which a negative figure (an underrun) puts at once.
        const int64_t audibleAt = nowNs() + (negative ? 0 : static_cast<int64_t>(latencyUs) * 1000);
        if (!render_(owner_, block_.data(), frames, audibleAt)) {
            // Before resume() a refusal writes nothing and leaves the buffer for later. After it,
            // silence of the same length is written, so that the stream does not run dry.
            if (!resumed_.load(std::memory_order_acquire)) {
                return;
            }
            std::fill(block_.begin(), block_.begin() + 2 * frames, 0.0f);
        }
        const size_t length = static_cast<size_t>(frames) * kFrameBytes;
        // With no free callback given, the library copies the data, so the next pass can reuse the
        // block.
        if (pa_stream_write(stream_, block_.data(), length, nullptr, 0, PA_SEEK_RELATIVE) < 0) {
            return;
        }
        bytes -= length;
    }
}

void PulseStream::raisePriority() {
    sched_param param{};
    param.sched_priority = kRealtimePriority;
    // 0 is the calling thread. Reset on fork keeps child processes from inheriting the real-time
    // class.
    if (sched_setscheduler(0, SCHED_RR | SCHED_RESET_ON_FORK, &param) == 0) {
        return;
    }
    // Not allowed directly: through RealtimeKit over D-Bus, or failing that the highest nice
    // level the system grants, as SDL does for its own audio thread.
    const auto tid = static_cast<Sint64>(::syscall(SYS_gettid));
    if (SDL_LinuxSetThreadPriorityAndPolicy(tid, SDL_THREAD_PRIORITY_TIME_CRITICAL, SCHED_RR) !=
        0) {
        // The result is not checked: if this is refused too, the thread plays on at the priority
        // it had.
        SDL_LinuxSetThreadPriorityAndPolicy(tid, SDL_THREAD_PRIORITY_TIME_CRITICAL, SCHED_OTHER);
    }
}

}  // namespace rz::media
