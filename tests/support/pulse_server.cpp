/*
 * Runs a PulseAudio daemon as a child process and records what its null sink plays, so that a test
 * can ask which frame of a position file was heard at a given time. A position file carries each
 * frame's number in its samples. The recorder's read callback, on libpulse's thread, appends those
 * samples and notes the steady-clock time of each timed chunk. The query methods, on the test's
 * thread, turn times into recorded frames and recorded frames back into numbers, with both sides
 * sharing the buffers under one mutex. The server has to be started before a player or a recorder
 * can connect to its address.
 */
#include "support/pulse_server.h"

#include <fcntl.h>
#include <pulse/pulseaudio.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "support/media_fixtures.h"

extern char** environ;

namespace rz::test {
namespace {

using namespace std::chrono_literals;
// The sink is loaded, played to and recorded by this one name, the recorder adding ".monitor" to
// it.
constexpr const char* kSink = "rz";

}  // namespace

// Times given to the recorder's queries must come from this clock, since its anchors are taken
// from it.
int64_t steadyNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void makePositionFile(const std::string& path, double seconds) {
    // The bar separates the two channels' expressions, and the commas of mod() are escaped because
    // ffmpeg gives a bare comma a meaning of its own. Frame 65541 becomes 5/65536 - 0.5 on the
    // left and 2/1024 on the right. The right channel reaches full scale in the block before frame
    // 67108864, about 25 minutes in.
    ffmpeg({"-f", "lavfi", "-i",
            "aevalsrc=exprs='mod(n\\,65536)/65536-0.5|(floor(n/65536)+1)/1024':s=" +
                std::to_string(kSinkRate) + ":d=" + std::to_string(seconds),
            "-c:a", "pcm_f32le", path});
}

// --- the server ----------------------------------------------------------------------------

PulseTestServer::PulseTestServer(const std::string& folder)
    : folder_(folder), socket_(folder + "/native") {
    // This also makes the folder itself, which the socket and the log go into. The runtime folder
    // is closed to other users, as an XDG runtime directory has to be.
    std::filesystem::create_directories(folder_ + "/runtime");
    ::chmod((folder_ + "/runtime").c_str(), 0700);
}

// After an earlier kill() both calls find the pids at -1 and do nothing.
PulseTestServer::~PulseTestServer() {
    thaw();
    kill();
}

bool PulseTestServer::installed() {
    // pactl is needed as well as the server, because start() learns through it when the server is
    // up.
    return std::system(
               "command -v pulseaudio >/dev/null 2>&1 && command -v pactl >/dev/null "
               "2>&1") == 0;
}

// A full request and reply, which the socket's mere presence would not prove: a frozen or killed
// server leaves its socket in place.
bool PulseTestServer::answers() const {
    return runTool({"pactl", "--server=" + address(), "info"}, 5s).exitCode == 0;
}

bool PulseTestServer::start() {
    // With -n the default script is not run, so the two modules named here are what gets loaded.
    // Staying in the foreground keeps the spawned pid the server's own, which kill() and freeze()
    // rely on, and the idle time of -1 keeps it from quitting without clients. The sink's rate,
    // format and channels equal those of the position file and the recorder, so that samples pass
    // without a conversion that would spoil the numbers in them.
    std::vector<std::string> args{"pulseaudio",
                                  "-n",
                                  "--daemonize=no",
                                  "--system=false",
                                  "--exit-idle-time=-1",
                                  "--use-pid-file=no",
                                  "--disallow-module-loading",
                                  "--log-target=file:" + logFile(),
                                  "-L",
                                  std::string("module-null-sink sink_name=") + kSink +
                                      " rate=44100 format=float32le channels=2",
                                  "-L",
                                  "module-native-protocol-unix auth-anonymous=1 socket=" + socket_};
    std::vector<std::string> env{"XDG_RUNTIME_DIR=" + folder_ + "/runtime", "HOME=" + folder_};
    for (char** e = environ; *e != nullptr; ++e) {
        // The inherited values are left out so that each name occurs once in the new environment;
        // 16 and 5 are the lengths of the names with their equals signs.
        if (std::strncmp(*e, "XDG_RUNTIME_DIR=", 16) != 0 && std::strncmp(*e, "HOME=", 5) != 0) {
            env.emplace_back(*e);
        }
    }
    // These pointers lead into the strings of args, which must therefore stay unchanged until the
    // spawn; the same holds for envp and env. Both arrays end with a null pointer, as exec
    // requires.
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : env) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The server gets an empty standard input rather than the test's terminal.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    const int spawned =
        posix_spawnp(&pid_, "pulseaudio", &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        // posix_spawnp returns an error number and may leave the pid undefined on failure, so it
        // is reset before kill() could use it.
        pid_ = -1;
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    // The deadline is looked at between probes, so a probe begun just before it may end after it.
    while (std::chrono::steady_clock::now() < deadline) {
        if (answers()) {
            return true;
        }
        std::this_thread::sleep_for(50ms);
    }
    // The process may still be running here; pid_ is kept so that kill() or the destructor ends
    // it.
    return false;
}

// The player reads /dev/zero, which never ends, so it plays until it is killed or loses the
// server. Its format is the sink's own.
pid_t keepSinkAwake(const std::string& address) {
    std::vector<std::string> args{"pacat",
                                  "--server=" + address,
                                  "--raw",
                                  "--format=float32le",
                                  "--rate=44100",
                                  "--channels=2",
                                  "--latency-msec=20",
                                  "--device=" + std::string(kSink),
                                  "/dev/zero"};
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, "pacat", nullptr, nullptr, argv.data(), environ) != 0) {
        return -1;
    }
    std::this_thread::sleep_for(2500ms);  // past the seconds the idle sink rendered ahead
    return pid;
}

// Blocks for the wait in keepSinkAwake. The pid is kept for kill() to end along with the server.
bool PulseTestServer::keepAwake() {
    awake_ = keepSinkAwake(address());
    return awake_ > 0;
}

void PulseTestServer::kill() {
    // Just positive pids are signalled: kill() with -1 would reach every process the user may
    // signal. Waiting after SIGKILL reaps the child, so that it is really gone on return and
    // leaves no zombie. SIGKILL also ends a process that is stopped.
    if (awake_ > 0) {
        ::kill(awake_, SIGKILL);
        ::waitpid(awake_, nullptr, 0);
        awake_ = -1;
    }
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
}

// The player of keepAwake() is not stopped, and clients keep their open connections.
void PulseTestServer::freeze() {
    if (pid_ > 0) {
        ::kill(pid_, SIGSTOP);
    }
}

// SIGCONT does nothing to a server that is not stopped, so this needs no freeze() before it.
void PulseTestServer::thaw() {
    if (pid_ > 0) {
        ::kill(pid_, SIGCONT);
    }
}

// --- the recorder --------------------------------------------------------------------------

SinkRecorder::SinkRecorder(const std::string& address) {
    loop_ = pa_threaded_mainloop_new();
    pa_threaded_mainloop_start(loop_);
    // libpulse's callbacks run on the loop's thread with this lock held, so the context and stream
    // are set up under it.
    pa_threaded_mainloop_lock(loop_);
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "rz-test-recorder");
    pa_context_set_state_callback(
        context_,
        [](pa_context*, void* loop) {
            // Wakes the wait below at every change of the context's state.
            pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
        },
        loop_);
    // Without this flag libpulse might start another server when this one cannot be reached.
    pa_context_connect(context_, address.c_str(), PA_CONTEXT_NOAUTOSPAWN, nullptr);
    // The wait gives up the lock while it sleeps and holds it again on return. The state is read
    // anew each time, since a wake-up may be for a step in between such as authorising.
    for (;;) {
        const pa_context_state_t state = pa_context_get_state(context_);
        if (state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state)) {
            break;
        }
        pa_threaded_mainloop_wait(loop_);
    }
    // When the connection failed, stream_ stays null and recording() says false.
    if (pa_context_get_state(context_) == PA_CONTEXT_READY) {
        pa_sample_spec sampleFormat{PA_SAMPLE_FLOAT32LE, kSinkRate, 2};
        stream_ = pa_stream_new(context_, "what the sink plays", &sampleFormat, nullptr);
        // Set before connecting, so that the first data finds its reader. The stream keeps this
        // pointer, so the object must stay where it is.
        pa_stream_set_read_callback(stream_, &SinkRecorder::readable, this);
        pa_buffer_attr attr{};
        attr.maxlength = static_cast<uint32_t>(-1);
        // Five milliseconds are 220 whole frames of 8 bytes, 1760 bytes. Small chunks give closely
        // spaced anchors.
        attr.fragsize = static_cast<uint32_t>(pa_usec_to_bytes(5000, &sampleFormat));
        // Interpolation lets the latency be asked for at each chunk without a round trip to the
        // server.
        const auto flags = static_cast<pa_stream_flags_t>(
            PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_ADJUST_LATENCY);
        // The constructor does not wait for the stream to be ready; recording() tells when it is.
        pa_stream_connect_record(stream_, (std::string(kSink) + ".monitor").c_str(), &attr, flags);
    }
    pa_threaded_mainloop_unlock(loop_);
}

SinkRecorder::~SinkRecorder() {
    pa_threaded_mainloop_lock(loop_);
    if (stream_ != nullptr) {
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
    }
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    // The lock must be released before the stop, which joins the loop's thread: that thread needs
    // the lock to finish. After the join no callback can touch the members.
    pa_threaded_mainloop_unlock(loop_);
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
}

bool SinkRecorder::recording() const {
    pa_threaded_mainloop_lock(loop_);
    const bool ready = stream_ != nullptr && pa_stream_get_state(stream_) == PA_STREAM_READY;
    pa_threaded_mainloop_unlock(loop_);
    return ready;
}

// Runs on libpulse's thread with the loop's lock held. Each chunk is peeked, dated, copied and
// then dropped.
void SinkRecorder::readable(pa_stream* stream, size_t, void* data) {
    auto* self = static_cast<SinkRecorder*>(data);
    const void* bytes = nullptr;
    size_t length = 0;
    while (pa_stream_readable_size(stream) > 0 && pa_stream_peek(stream, &bytes, &length) == 0 &&
           length > 0) {
        // The first frame peeked is the oldest not read: the latency says how long ago the sink
        // played it. A monitor's latency is negative when the sink renders ahead of the clock.
        pa_usec_t latency = 0;
        int negative = 0;
        // This fails until the first timing data has arrived; such a chunk is stored without an
        // anchor.
        const bool timed = pa_stream_get_latency(stream, &latency, &negative) == 0;
        // A latency of 20000 microseconds puts the frame 20 ms before now, a negative one after
        // now.
        const int64_t playedNs =
            steadyNowNs() - (negative ? -1 : 1) * static_cast<int64_t>(latency) * 1000;
        {
            std::lock_guard lock(self->mutex_);
            // Taken before the append, this is the index of the chunk's first frame; a frame is
            // two floats.
            const auto frames = static_cast<int64_t>(self->samples_.size() / 2);
            if (timed) {
                self->anchors_.push_back({frames, playedNs});
            }
            if (bytes != nullptr) {
                const auto* floats = static_cast<const float*>(bytes);
                self->samples_.insert(self->samples_.end(), floats,
                                      floats + length / sizeof(float));
            } else {  // a hole in the record stream: silence
                // Filling the hole keeps later frame indices in step with time.
                self->samples_.insert(self->samples_.end(), length / sizeof(float), 0.0f);
            }
        }
        pa_stream_drop(stream);
    }
    // Asked for often, so that the recorder's own interpolation does not drift between updates.
    const int64_t now = steadyNowNs();
    if (now - self->lastTimingNs_ > 100'000'000) {
        self->lastTimingNs_ = now;
        // Releasing the operation gives up the handle, not the request.
        if (pa_operation* op = pa_stream_update_timing_info(stream, nullptr, nullptr)) {
            pa_operation_unref(op);
        }
    }
}

int64_t SinkRecorder::frameAt(int64_t ns) const {
    // The latest anchor at or before that time places it; the anchors' own scatter (a
    // millisecond or so) is what the server's interpolation leaves.
    const Anchor* best = nullptr;
    // The whole list is searched because scatter can put a later anchor's time before an earlier
    // one's.
    for (const Anchor& a : anchors_) {
        if (a.ns <= ns) {
            best = &a;
        }
    }
    if (best == nullptr) {
        return -1;
    }
    // With an anchor at frame 1000, a time 10 ms after it gives frame 1441.
    const int64_t frame =
        best->frame + std::llround(static_cast<double>(ns - best->ns) * kSinkRate / 1e9);
    return frame < static_cast<int64_t>(samples_.size() / 2) ? frame : -1;
}

std::optional<int64_t> SinkRecorder::decodedAt(int64_t frame) const {
    const auto decode = [this](int64_t f) -> std::optional<int64_t> {
        if (f < 0 || f >= static_cast<int64_t>(samples_.size() / 2)) {
            return std::nullopt;
        }
        const double left = samples_[2 * f];
        const double right = samples_[2 * f + 1] * 1024;
        const double low = (left + 0.5) * 65536;
        // Silence has a right value of 0 and fails the 0.5 test, its left value alone reading as a
        // valid 32768. Scaled samples mostly miss whole numbers by more than the tolerances.
        if (std::fabs(right - std::round(right)) > 1e-3 || right < 0.5 ||
            std::fabs(low - std::round(low)) > 1e-2) {
            return std::nullopt;
        }
        return (std::llround(right) - 1) * 65536 + std::llround(low);
    };
    // A frame counts when its neighbours follow on from it: a fade scales the values.
    const std::optional<int64_t> here = decode(frame);
    const std::optional<int64_t> before = decode(frame - 1);
    const std::optional<int64_t> after = decode(frame + 1);
    // One neighbour is enough, so the first and last frames of an unbroken stretch count too.
    if (here && ((before && *before == *here - 1) || (after && *after == *here + 1))) {
        return here;
    }
    return std::nullopt;
}

// The helpers do not lock, as the mutex cannot be taken twice by one thread.
std::optional<int64_t> SinkRecorder::positionPlayedAt(int64_t ns) const {
    std::lock_guard lock(mutex_);
    const int64_t frame = frameAt(ns);
    return frame < 0 ? std::nullopt : decodedAt(frame);
}

int64_t SinkRecorder::firstSoundNs() const {
    std::lock_guard lock(mutex_);
    const auto frames = static_cast<int64_t>(samples_.size() / 2);
    for (int64_t f = 0; f < frames; ++f) {
        if (decodedAt(f)) {
            // Anchors are stored in frame order, so the first match from the back is the nearest
            // one at or before the frame. A frame 100 past it is dated 2267573 ns later.
            for (auto a = anchors_.rbegin(); a != anchors_.rend(); ++a) {
                if (a->frame <= f) {
                    return a->ns + (f - a->frame) * 1'000'000'000 / kSinkRate;
                }
            }
            // The sound came before any chunk that could be dated.
            return -1;
        }
    }
    return -1;
}

int64_t SinkRecorder::lastSoundNs() const {
    std::lock_guard lock(mutex_);
    for (int64_t f = static_cast<int64_t>(samples_.size() / 2) - 1; f >= 0; --f) {
        if (decodedAt(f)) {
            for (auto a = anchors_.rbegin(); a != anchors_.rend(); ++a) {
                if (a->frame <= f) {
                    return a->ns + (f - a->frame) * 1'000'000'000 / kSinkRate;
                }
            }
            return -1;
        }
    }
    return -1;
}

int64_t SinkRecorder::firstPosition() const {
    std::lock_guard lock(mutex_);
    for (int64_t f = 0; f < static_cast<int64_t>(samples_.size() / 2); ++f) {
        if (const std::optional<int64_t> p = decodedAt(f)) {
            return *p;
        }
    }
    return -1;
}

// Positions 1000 and 5000 with 44 zero frames between them give {1000, 5000, 44}. A jump back or a
// repeat is reported too, but a pause that resumes at 1001 is not.
std::vector<SinkRecorder::Skip> SinkRecorder::skips() const {
    std::lock_guard lock(mutex_);
    std::vector<Skip> found;
    std::optional<int64_t> previous;
    int64_t silent = 0;
    for (int64_t f = 0; f < static_cast<int64_t>(samples_.size() / 2); ++f) {
        const std::optional<int64_t> p = decodedAt(f);
        if (!p) {
            // Frames that are neither readable nor exactly zero, as in a fade, are passed over
            // without being counted.
            silent += samples_[2 * f] == 0.0f && samples_[2 * f + 1] == 0.0f;
            continue;
        }
        if (previous && *p != *previous + 1) {
            found.push_back({*previous, *p, silent});
        }
        previous = p;
        silent = 0;
    }
    return found;
}

int64_t SinkRecorder::lastPosition() const {
    std::lock_guard lock(mutex_);
    for (int64_t f = static_cast<int64_t>(samples_.size() / 2) - 1; f >= 0; --f) {
        if (const std::optional<int64_t> p = decodedAt(f)) {
            return *p;
        }
    }
    return -1;
}

}  // namespace rz::test
