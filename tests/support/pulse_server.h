#pragma once

// A PulseAudio server of the test's own (its socket and runtime folder in a temporary folder),
// with one null sink, "rz", that takes float stereo at 44.1 kHz as it is, and a recorder of what
// that sink plays, each frame placed on the steady clock by the server's own timing.
//
// A fixture whose samples say where they are (`makePositionFile`) lets the recording tell which
// frame of the file the sink played at any moment.

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;

namespace rz::test {

constexpr int kSinkRate = 44100;

// Writes a float WAV file made by ffmpeg, `seconds` long at kSinkRate, whose frame n holds n in
// its two channels: (n mod 65536) / 65536 - 0.5 on the left, (n div 65536 + 1) / 1024 on the
// right. Both are exact in 32-bit floats, and no frame is silent.
void makePositionFile(const std::string& path, double seconds);

// Starts playing silence on the sink "rz" of the server at `address` (pacat), as a desktop's
// sink runs while anything plays: an idle null sink renders seconds ahead of the clock, and what
// its monitor says of the time is then seconds off. The player's pid, to be ended by the caller,
// or -1. Returns once the sink is past what it rendered ahead.
pid_t keepSinkAwake(const std::string& address);

class PulseTestServer {
public:
    explicit PulseTestServer(const std::string& folder);
    ~PulseTestServer();  // ends the server
    PulseTestServer(const PulseTestServer&) = delete;
    PulseTestServer& operator=(const PulseTestServer&) = delete;

    static bool installed();
    // Starts it and returns once it answers (false if it did not within 20 s).
    bool start();
    void kill();    // SIGKILL: the server is gone at once, its socket left behind
    void freeze();  // SIGSTOP: it is there, and answers nothing
    void thaw();
    // Plays silence on the sink from now on, until the server ends (keepSinkAwake).
    bool keepAwake();
    // For PULSE_SERVER.
    std::string address() const { return "unix:" + socket_; }
    std::string logFile() const { return folder_ + "/server.log"; }

private:
    bool answers() const;
    std::string folder_;
    std::string socket_;
    pid_t pid_ = -1;
    pid_t awake_ = -1;
};

// Records the sink's monitor from construction on, on a thread of libpulse's.
class SinkRecorder {
public:
    explicit SinkRecorder(const std::string& address);
    ~SinkRecorder();
    SinkRecorder(const SinkRecorder&) = delete;
    SinkRecorder& operator=(const SinkRecorder&) = delete;

    bool recording() const;
    // The frame of a position file that the sink played at steady-clock time `ns`; nothing when
    // it played silence or sound that is not a position file's as it is (a fade), or when that
    // time is not recorded yet.
    std::optional<int64_t> positionPlayedAt(int64_t ns) const;
    // The steady-clock times at which the sink first played a frame of a position file and last
    // did, from the recording so far; -1 for none.
    int64_t firstSoundNs() const;
    int64_t lastSoundNs() const;
    // A frame of a position file followed by another than the next: the frame before it, the
    // frame after it, and the recorded frames of silence between the two.
    struct Skip {
        int64_t from = 0;
        int64_t to = 0;
        int64_t silentFrames = 0;
    };
    // The frame of a position file the sink played first and last (-1: none), and the skips in
    // between.
    int64_t firstPosition() const;
    int64_t lastPosition() const;
    std::vector<Skip> skips() const;

private:
    struct Anchor {
        int64_t frame = 0;  // the first frame of a chunk read
        int64_t ns = 0;     // when the sink played it
    };
    static void readable(pa_stream* stream, size_t bytes, void* self);
    std::optional<int64_t> decodedAt(int64_t frame) const;  // under mutex_
    int64_t frameAt(int64_t ns) const;                      // under mutex_; -1 outside

    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    mutable std::mutex mutex_;
    std::vector<float> samples_;
    std::vector<Anchor> anchors_;
    int64_t lastTimingNs_ = 0;  // libpulse's thread only
};

int64_t steadyNowNs();

}  // namespace rz::test
