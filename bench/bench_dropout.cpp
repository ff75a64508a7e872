// Dropouts against a device that takes sound at real time: a PulseAudio null sink of a server
// of this run's own (its own runtime folder), recorded from its monitor with parec while a
// continuous tone plays at 0.75x and -200 cents for 60 s, with the cores idle and then all busy
// with stress-ng's ordinary (not real-time) work; beside mpv doing the same on the same sink.
// A hole is a stretch of 1 ms or more of silence inside the tone; an underrun is one the server
// logs for the playing stream.
//
// Given the address of a running server whose null sink is "rz" and the server's name
// (PipeWire's PulseAudio layer, started by scripts/bench), it measures on that one instead; the
// underruns are then not counted, since only PulseAudio's log tells them.
//
// A silent stream at a latency of 20 ms keeps the sink running throughout, as the sink of a
// desktop in use runs, and keeps the server's own latency short, which asks more of a player
// than a sink of its own would. Left idle, a null sink sleeps for two seconds at a time: a
// player that wakes it finds the sink rendering ahead of what it has written, and gets a hole at
// its very start that comes from that sleep, not from the playing this measures.

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_fixtures.h"
#include "child_process.h"

namespace {

using namespace std::chrono_literals;
using rz::bench::ChildOptions;
using rz::bench::ChildUse;
using rz::bench::fixture;
using rz::bench::makeOnce;
using rz::bench::runChild;
using rz::bench::spawnChild;

constexpr int kRate = 44100;
constexpr double kPlaySeconds = 60;
constexpr float kSpeed = 0.75f;
constexpr double kCents = -200;
// Silence at least this long inside the tone is a hole; quieter than this is silence (the
// tone's slope near a zero crossing keeps it above for less than a frame).
constexpr int kHoleFrames = kRate / 1000;
constexpr float kSilence = 1e-4f;
constexpr const char* kAwakeStream = "keeping the sink awake";

bool installed(const std::string& tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

void row(const std::string& figure, const std::string& ours, const std::string& peer,
         const std::string& goal) {
    std::printf("%s\t%s\t%s\t%s\n", figure.c_str(), ours.c_str(), peer.c_str(), goal.c_str());
    std::fflush(stdout);
}

// The server of this run: its own runtime folder, a null sink at 44.1 kHz, its log in a file;
// or, given its address, a running server whose null sink is "rz".
class Server {
public:
    explicit Server(const std::string& address) {
        char pattern[] = "/tmp/rehearza-bench-pulse.XXXXXX";
        if (::mkdtemp(pattern) == nullptr) {
            return;
        }
        dir_ = pattern;
        if (address.empty()) {
            env_ = {{"XDG_RUNTIME_DIR", dir_}, {"HOME", dir_}, {"PULSE_SINK", sink_}};
            pid_ =
                spawnChild({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                            "--use-pid-file=no", "--log-level=debug", "--log-target=file:" + log(),
                            "-L", "module-null-sink sink_name=bench rate=44100", "-L",
                            "module-native-protocol-unix"},
                           {env_, 0s});
        } else {
            sink_ = "rz";
            env_ = {{"PULSE_SERVER", address}, {"PULSE_SINK", sink_}};
        }
        for (int tries = 0; tries < 100 && !ready(); ++tries) {
            std::this_thread::sleep_for(50ms);
        }
        if (!ready()) {
            return;
        }
        awake_ = spawnChild({"pacat", "--raw", "--format=float32le", "--rate=44100", "--channels=2",
                             "--latency-msec=20", "--stream-name=" + std::string(kAwakeStream),
                             "-d", sink_, "/dev/zero"},
                            {env_, 0s});
        std::this_thread::sleep_for(3s);  // past the sleep the idle sink was in
    }
    ~Server() {
        if (awake_ > 0) {
            ::kill(awake_, SIGINT);
            ::waitpid(awake_, nullptr, 0);
        }
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        if (!dir_.empty()) {
            std::filesystem::remove_all(dir_);
        }
    }
    bool ready() const {
        return (pid_ > 0 || env_.count("PULSE_SERVER") > 0) &&
               runChild({"pactl", "info"}, {env_, 5s}).ran;
    }
    bool logsUnderruns() const { return pid_ > 0; }
    const std::string& sink() const { return sink_; }
    bool awake() const { return awake_ > 0; }
    const std::map<std::string, std::string>& env() const { return env_; }
    std::string file(const std::string& name) const { return dir_ + "/" + name; }
    // Underruns the server has logged so far, for any stream but the one keeping it awake.
    int underruns() const {
        std::ifstream in(log());
        int count = 0;
        for (std::string line; std::getline(in, line);) {
            count += line.find("Implicit underrun of") != std::string::npos &&
                     line.find(kAwakeStream) == std::string::npos;
        }
        return count;
    }

private:
    std::string log() const { return dir_ + "/server.log"; }
    std::string dir_;
    std::string sink_ = "bench";
    std::map<std::string, std::string> env_;
    pid_t pid_ = -1;
    pid_t awake_ = -1;  // the silent stream that keeps the sink running
};

struct Dropouts {
    bool ran = false;
    int holes = 0;
    int underruns = 0;
};

// Holes in the recorded tone: between its first and last sound, every stretch of silence of
// kHoleFrames or more. Where each one is goes to standard error, beside the table.
int holesIn(const std::string& raw, const std::string& player) {
    std::ifstream in(raw, std::ios::binary);
    std::vector<float> frame(2);
    bool started = false;
    int64_t quiet = 0;
    int64_t first = 0;
    int holes = 0;
    for (int64_t at = 0; in.read(reinterpret_cast<char*>(frame.data()), 2 * sizeof(float)); ++at) {
        const bool silent = std::fabs(frame[0]) < kSilence && std::fabs(frame[1]) < kSilence;
        if (!silent) {
            // A silence that ends in sound was inside the tone; the last one never ends.
            if (started && quiet >= kHoleFrames) {
                ++holes;
                std::fprintf(stderr, "%s: a hole of %lld frames, %.3f s into the tone\n",
                             player.c_str(), static_cast<long long>(quiet),
                             static_cast<double>(at - quiet - first) / kRate);
            }
            if (!started) {
                first = at;
            }
            started = true;
            quiet = 0;
        } else {
            ++quiet;
        }
    }
    return holes;
}

// Plays `player` on the server's sink while parec records the sink's monitor.
Dropouts measure(const Server& server, const std::vector<std::string>& player,
                 const std::map<std::string, std::string>& playerEnv) {
    const std::string raw = server.file("recorded.raw");
    const pid_t recorder =
        spawnChild({"parec", "-d", server.sink() + ".monitor", "--raw", "--format=float32le",
                    "--rate=44100", "--channels=2", "--latency-msec=20", raw},
                   {server.env(), 0s});
    std::this_thread::sleep_for(500ms);  // recording before the first sound
    const int before = server.underruns();
    std::map<std::string, std::string> env = server.env();
    env.insert(playerEnv.begin(), playerEnv.end());
    const ChildUse played = runChild(player, {env, 120s});
    std::this_thread::sleep_for(500ms);  // the last sound reaches the recording
    const int after = server.underruns();
    if (recorder > 0) {
        ::kill(recorder, SIGINT);
        ::waitpid(recorder, nullptr, 0);
    }
    Dropouts result;
    result.ran = played.ran && recorder > 0;
    result.holes = holesIn(raw, player.front());
    result.underruns = after - before;
    std::filesystem::remove(raw);
    return result;
}

std::string text(const Dropouts& d, bool underruns) {
    if (!d.ran) {
        return "-";
    }
    return std::to_string(d.holes) + " holes" +
           (underruns ? ", " + std::to_string(d.underruns) + " underruns" : "");
}

}  // namespace

int main(int argc, char** argv) {
    const std::string address = argc > 1 ? argv[1] : "";
    const std::string name = argc > 2 ? argv[2] : "";
    const std::string tone = "tone440-70s.wav";
    if (!makeOnce(tone, {"-f", "lavfi", "-i", "sine=f=440:r=44100:d=70", "-ac", "2"})) {
        return 1;
    }
    const std::string on = name.empty() ? "a real-time sink" : "a " + name + " null sink";
    const std::string figure = "dropouts in 60 s at 0.75x, -200 cents on " + on + ", cores ";
    const std::string idle = figure + "idle";
    const std::string busy = figure + "busy (stress-ng --cpu 0)";
    if ((address.empty() && !installed("pulseaudio")) || !installed("parec") ||
        !installed("pactl")) {
        row(idle, "pulseaudio not installed", "-", "0 holes, <= mpv");
        return 0;
    }
    Server server(address);
    if (!server.ready()) {
        row(idle, "the server did not answer", "-", "0 holes, <= mpv");
        return 0;
    }
    if (!server.awake()) {
        row(idle, "the silent stream on the sink did not start", "-", "0 holes, <= mpv");
        return 0;
    }
    const std::string play = REHEARZA_PLAY_PATH;
    char seconds[32];
    char cents[32];
    char pitchScale[32];
    std::snprintf(seconds, sizeof seconds, "%.0f", kPlaySeconds);
    std::snprintf(cents, sizeof cents, "%.0f", kCents);
    std::snprintf(pitchScale, sizeof pitchScale, "%.6f", std::exp2(kCents / 1200));
    const std::vector<std::string> ours{play,      fixture(tone), "--rate",    "0.75",
                                        "--cents", cents,         "--seconds", seconds};
    const std::vector<std::string> mpv{
        "mpv",
        "--no-config",
        "--no-video",
        "--ao=pulse",
        "--speed=0.75",
        std::string("--af=rubberband=engine=finer:pitch=consistency:formant=shifted:"
                    "channels=apart:pitch-scale=") +
            pitchScale,
        "--length=" + std::to_string(static_cast<int>(kPlaySeconds * kSpeed)),
        fixture(tone)};
    // The same with the part heard on, every stage of it running: the centre kept (the tone is
    // there) with its transforms, and a band around the tone.
    std::vector<std::string> oursIsolated = ours;
    oursIsolated.insert(oursIsolated.end(),
                        {"--keep-pan", "0", "--pan-width", "0.5", "--band", "200:4000"});
    const bool haveMpv = installed("mpv");
    for (const bool loaded : {false, true}) {
        pid_t stress = -1;
        if (loaded) {
            if (!installed("stress-ng")) {
                row(busy, "stress-ng not installed", "-", "0 holes, <= mpv");
                break;
            }
            stress = spawnChild({"stress-ng", "--cpu", "0", "--timeout", "300s"});
            std::this_thread::sleep_for(1s);
        }
        const Dropouts oursResult = measure(server, ours, {{"SDL_AUDIODRIVER", "pulseaudio"}});
        const Dropouts mpvResult = haveMpv ? measure(server, mpv, {}) : Dropouts{};
        const Dropouts isolatedResult =
            loaded ? measure(server, oursIsolated, {{"SDL_AUDIODRIVER", "pulseaudio"}})
                   : Dropouts{};
        if (stress > 0) {
            ::kill(stress, SIGTERM);
            ::waitpid(stress, nullptr, 0);
        }
        const bool underruns = server.logsUnderruns();
        row(loaded ? busy : idle, text(oursResult, underruns),
            text(mpvResult, underruns) + " (mpv)", "0 holes, <= mpv");
        if (loaded) {
            row(busy + ", the part heard on (centre kept, band 200-4000 Hz)",
                text(isolatedResult, underruns), "-", "0 holes");
        }
    }
    return 0;
}
