// What is shown against what is heard, on a PulseAudio server of this run's own (the tests'
// server: a null sink kept running by a silent stream, its monitor recorded with the server's
// timing), beside mpv measured the same way in the same run.
//
// The file's samples say where they are, so the recording tells which frame the sink played at
// any moment. The shown position is a movie's in this process (what the time fields, the marks
// and MPRIS read), and mpv's `time-pos` over its IPC socket, each read at a moment and compared
// with the frame the sink played at that moment. A change is heard at the first frame after it
// that is not the file's own: a seek's is the first of the new place; a change of speed or pitch
// sends the sound through a stretcher, and the frames stop being the file's.

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "media/movie/qt_movie.h"
#include "support/media_fixtures.h"
#include "support/pulse_server.h"

namespace {

using namespace std::chrono_literals;
using rz::media::QTMakeTime;
using rz::media::QTMovie;
using rz::test::kSinkRate;
using rz::test::SinkRecorder;
using rz::test::steadyNowNs;

constexpr int kReadings = 30;
constexpr int kChanges = 3;  // each change made this many times; the figure is their median
constexpr double kSeekTo = 20;
constexpr int64_t kNsPerMs = 1'000'000;

void row(const std::string& figure, const std::string& ours, const std::string& peer,
         const std::string& goal) {
    std::printf("%s\t%s\t%s\t%s\n", figure.c_str(), ours.c_str(), peer.c_str(), goal.c_str());
    std::fflush(stdout);
}

std::string ms(double value, int decimals = 1) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f ms", decimals, value);
    return text;
}

double median(std::vector<double> values) {
    if (values.empty()) {
        return NAN;
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// What a player lets the bench do, the same for both.
struct Player {
    std::function<std::optional<double>()> position;  // seconds shown now
    std::function<void()> seek;                       // to kSeekTo
    std::function<void(double)> setSpeed;
    std::function<void(double)> setCents;
};

struct Figures {
    std::vector<double> offsetsMs;  // shown minus heard
    std::vector<double> seekMs, speedMs, pitchMs;
};

// The first moment from `fromNs` at which the sink played a frame that `changed` says is the
// change's; waits for the recording to get there.
std::optional<double> heardAfter(const SinkRecorder& recorder, int64_t fromNs,
                                 const std::function<bool(std::optional<int64_t>)>& changed) {
    std::this_thread::sleep_for(1s);
    for (int64_t ns = fromNs; ns < fromNs + 1000 * kNsPerMs; ns += kNsPerMs / 10) {
        if (changed(recorder.positionPlayedAt(ns))) {
            return static_cast<double>(ns - fromNs) / kNsPerMs;
        }
    }
    return std::nullopt;
}

Figures measure(const SinkRecorder& recorder, const Player& player) {
    Figures figures;
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (recorder.firstSoundNs() < 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(10ms);
    }
    if (recorder.firstSoundNs() < 0) {
        return figures;
    }
    std::this_thread::sleep_for(1s);
    std::vector<std::pair<double, int64_t>> readings;
    for (int i = 0; i < kReadings; ++i) {
        std::this_thread::sleep_for(97ms);
        const int64_t before = steadyNowNs();
        const std::optional<double> shown = player.position();
        if (shown) {
            readings.emplace_back(*shown, (before + steadyNowNs()) / 2);
        }
    }
    std::this_thread::sleep_for(300ms);
    for (const auto& [shown, ns] : readings) {
        if (const std::optional<int64_t> heard = recorder.positionPlayedAt(ns)) {
            figures.offsetsMs.push_back((shown - static_cast<double>(*heard) / kSinkRate) * 1000);
        }
    }
    const auto isFiles = [](std::optional<int64_t> p) { return p.has_value(); };
    for (int i = 0; i < kChanges; ++i) {
        const int64_t target = static_cast<int64_t>(kSeekTo * kSinkRate);
        int64_t at = steadyNowNs();
        player.seek();
        if (auto d = heardAfter(recorder, at, [&](std::optional<int64_t> p) {
                return p && *p >= target && *p < target + kSinkRate / 2;
            })) {
            figures.seekMs.push_back(*d);
        }
        at = steadyNowNs();
        player.setSpeed(0.75);
        if (auto d = heardAfter(recorder, at, [&](auto p) { return !isFiles(p); })) {
            figures.speedMs.push_back(*d);
        }
        player.setSpeed(1);
        std::this_thread::sleep_for(1500ms);  // back to the file's own frames
        at = steadyNowNs();
        player.setCents(-200);
        if (auto d = heardAfter(recorder, at, [&](auto p) { return !isFiles(p); })) {
            figures.pitchMs.push_back(*d);
        }
        player.setCents(0);
        std::this_thread::sleep_for(1500ms);
    }
    return figures;
}

// mpv's JSON IPC, one request at a time.
class MpvClient {
public:
    explicit MpvClient(const std::string& socketPath) {
        for (int tries = 0; tries < 200 && fd_ < 0; ++tries) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
            if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
                fd_ = fd;
            } else {
                ::close(fd);
                std::this_thread::sleep_for(25ms);
            }
        }
    }
    ~MpvClient() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    bool connected() const { return fd_ >= 0; }
    // Sends `command` (a JSON array) and returns the answer's line.
    std::string ask(const std::string& command) {
        const int id = ++requests_;
        const std::string line =
            "{\"command\":" + command + ",\"request_id\":" + std::to_string(id) + "}\n";
        if (fd_ < 0 ||
            ::write(fd_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
            return {};
        }
        const std::string tag = "\"request_id\":" + std::to_string(id);
        for (;;) {
            const size_t end = pending_.find('\n');
            if (end != std::string::npos) {
                std::string answer = pending_.substr(0, end);
                pending_.erase(0, end + 1);
                if (answer.find(tag) != std::string::npos) {
                    return answer;
                }
                continue;
            }
            char buffer[4096];
            const ssize_t got = ::read(fd_, buffer, sizeof buffer);
            if (got <= 0) {
                return {};
            }
            pending_.append(buffer, static_cast<size_t>(got));
        }
    }
    std::optional<double> number(const std::string& command) {
        const std::string answer = ask(command);
        const size_t at = answer.find("\"data\":");
        if (at == std::string::npos) {
            return std::nullopt;
        }
        char* end = nullptr;
        const double value = std::strtod(answer.c_str() + at + 7, &end);
        return end == answer.c_str() + at + 7 ? std::nullopt : std::optional<double>(value);
    }

private:
    int fd_ = -1;
    int requests_ = 0;
    std::string pending_;
};

std::string summary(const std::vector<double>& offsets) {
    if (offsets.empty()) {
        return "-";
    }
    double sum = 0;
    double worst = 0;
    for (double o : offsets) {
        sum += o;
        worst = std::max(worst, std::fabs(o));
    }
    char text[96];
    std::snprintf(text, sizeof text, "%+.1f ms mean, %.1f ms at most, %zu readings",
                  sum / offsets.size(), worst, offsets.size());
    return text;
}

std::string delay(const std::vector<double>& values) {
    return values.empty()
               ? "-"
               : ms(median(values)) + " (median of " + std::to_string(values.size()) + ")";
}

}  // namespace

// With no arguments, on a PulseAudio server of its own; given the address of a running server
// whose null sink is "rz" and the server's name (PipeWire's PulseAudio layer, started by
// scripts/bench through scripts/pipewire-session), on that one.
int main(int argc, char** argv) {
    const std::string name = argc > 2 ? argv[2] : "PulseAudio";
    const std::string on = " on a " + name + " null sink";
    const char* goalOffset = "within 5 ms";
    const char* goalDelay = "<= 40 ms";
    if (argc <= 1 && !rz::test::PulseTestServer::installed()) {
        row("shown minus heard position" + on, "pulseaudio not installed", "-", goalOffset);
        return 0;
    }
    rz::test::TempDir dir;
    rz::test::PulseTestServer ownServer(dir.file("server"));
    std::string address = argc > 1 ? argv[1] : ownServer.address();
    pid_t awake = -1;
    if (argc > 1) {
        awake = rz::test::keepSinkAwake(address);
    } else if (!ownServer.start() || !ownServer.keepAwake()) {
        row("shown minus heard position" + on, "the server did not start", "-", goalOffset);
        return 0;
    }
    ::setenv("PULSE_SERVER", address.c_str(), 1);
    ::unsetenv("SDL_AUDIODRIVER");
    const std::string file = dir.file("position.wav");
    rz::test::makePositionFile(file, 60);

    Figures ours;
    {
        SinkRecorder recorder(address);
        std::string error;
        std::unique_ptr<QTMovie> movie = QTMovie::movieWithFile(file, &error);
        if (movie) {
            movie->play();
            Player player{
                [&] {
                    return std::optional<double>(static_cast<double>(movie->timeValue()) /
                                                 kSinkRate);
                },
                [&] { movie->setCurrentTime(QTMakeTime(kSeekTo * kSinkRate, kSinkRate)); },
                [&](double speed) { movie->setRate(static_cast<float>(speed)); },
                [&](double cents) { movie->setPitchCents(static_cast<float>(cents)); }};
            ours = measure(recorder, player);
            movie->stop();
        }
    }

    Figures mpv;
    if (rz::test::runTool({"sh", "-c", "command -v mpv"}, 10s).exitCode == 0) {
        SinkRecorder recorder(address);
        const std::string socket = dir.file("mpv.socket");
        const pid_t child = rz::bench::spawnChild({"mpv", "--no-config", "--no-video", "--ao=pulse",
                                                   "--input-ipc-server=" + socket, file},
                                                  {{{"PULSE_SERVER", address}}, 0s});
        MpvClient client(socket);
        if (client.connected()) {
            Player player{
                [&] { return client.number("[\"get_property\",\"time-pos\"]"); },
                [&] { client.ask("[\"seek\"," + std::to_string(kSeekTo) + ",\"absolute\"]"); },
                [&](double speed) {
                    client.ask("[\"set_property\",\"speed\"," + std::to_string(speed) + "]");
                },
                [&](double cents) {
                    // Its pitch is a filter of its own, added for the change and removed after.
                    if (cents == 0) {
                        client.ask("[\"af\",\"remove\",\"@pitch\"]");
                    } else {
                        client.ask("[\"af\",\"add\",\"@pitch:rubberband=pitch-scale=" +
                                   std::to_string(std::exp2(cents / 1200)) + "\"]");
                    }
                }};
            mpv = measure(recorder, player);
            client.ask("[\"quit\"]");
        }
        if (child > 0) {
            ::waitpid(child, nullptr, 0);
        }
    }

    if (awake > 0) {
        ::kill(awake, SIGTERM);
        ::waitpid(awake, nullptr, 0);
    }
    row("shown minus heard position" + on, summary(ours.offsetsMs),
        summary(mpv.offsetsMs) + " (mpv)", goalOffset);
    row("delay from a seek to its first heard frame" + on, delay(ours.seekMs),
        delay(mpv.seekMs) + " (mpv)", goalDelay);
    row("delay from a change of speed (1x to 0.75x) to its first heard frame" + on,
        delay(ours.speedMs), delay(mpv.speedMs) + " (mpv)", goalDelay);
    row("delay from a change of pitch (0 to -200 cents) to its first heard frame" + on,
        delay(ours.pitchMs), delay(mpv.pitchMs) + " (mpv, a rubberband filter added)", goalDelay);
    return 0;
}
