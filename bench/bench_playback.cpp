// The playback engine's figures: CPU while stretching, how soon play and changes are heard,
// memory for an hour-long track, and pitch accuracy, each beside the same figure for a peer
// (mpv with its Rubber Band filter; the rubberband tool) measured in this run when installed.
//
// Our CPU and memory come from the rehearza-play tool as a child process; the latencies and the
// pitch come from a movie in this process whose sound SDL's disk driver writes to a file at
// real time, so that each change can be found in what the device was handed.

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "bench_fixtures.h"
#include "child_process.h"
#include "media/movie/qt_movie.h"
#include "media/sound/audio_output.h"
#include "media/sound/isolation.h"
#include "support/media_fixtures.h"
#include "support/sound_analysis.h"

using rz::media::QTMakeTime;
using rz::media::QTMovie;
using rz::media::QTTime;

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

using rz::bench::fixture;
using rz::bench::makeMusic;
using rz::bench::makeOnce;

// A file of this run alone: another run of the benchmarks may share the fixtures' folder.
std::string scratch(const std::string& name) {
    return fixture(std::to_string(::getpid()) + "-" + name);
}

bool exists(const std::string& path) {
    return std::filesystem::exists(path);
}

bool makeExpression(const std::string& name, const std::string& expression, double seconds) {
    return makeOnce(name, {"-f", "lavfi", "-i",
                           "aevalsrc=" + expression + "|" + expression +
                               ":s=44100:d=" + std::to_string(seconds),
                           "-c:a", "pcm_f32le"});
}

// ---- Child processes: CPU time and peak memory from wait4 (child_process.h).

using rz::bench::ChildUse;
using rz::bench::runChild;

bool installed(const std::string& tool) {
    return rz::test::runTool({"sh", "-c", "command -v " + tool}, 10s).exitCode == 0;
}

// ---- The device as this process hears it.

std::string g_capture;

size_t written() {
    return rz::test::diskAudioFrames(g_capture);
}

int deviceRate() {
    return rz::media::AudioOutput::instance().sampleRate();
}

QTTime at(const QTMovie& movie, double s) {
    return QTMakeTime(int64_t(std::llround(s * movie.timeScale())), movie.timeScale());
}

bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout = 30s) {
    const auto deadline = Clock::now() + timeout;
    while (!done()) {
        if (Clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(250us);
    }
    return true;
}

std::unique_ptr<QTMovie> open(const std::string& path) {
    std::string error;
    auto movie = QTMovie::movieWithFile(path, &error);
    if (!movie) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
    }
    return movie;
}

double median(std::vector<double> values) {
    if (values.empty()) {
        return NAN;
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Milliseconds from play() on a freshly opened file (from its start, while the decoder has only
// just begun) to the first sound the device is handed, by watching the disk driver's file; the
// median of five openings, so that the first, which also opens the device, does not count.
double playLatencyMs(const std::string& path) {
    std::vector<double> trials;
    for (int trial = 0; trial < 5; ++trial) {
        auto movie = open(path);
        if (!movie) {
            return NAN;
        }
        size_t seen = written();
        const auto start = Clock::now();
        movie->play();
        bool heard = false;
        waitFor(
            [&] {
                const size_t now = written();
                if (now > seen) {
                    const auto sound =
                        rz::test::readDiskAudio(g_capture, deviceRate(), seen, now - seen);
                    heard = rz::test::firstSampleAbove(sound.left, 0, 1e-4f) >= 0;
                    seen = now;
                }
                return heard;
            },
            5s);
        if (heard) {
            trials.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        movie->stop();
    }
    return median(trials);
}

// Milliseconds from a change to the first frame of the device's sound where it is heard (the
// median of five trials): the device runs at real time, so its frames count time. `change` makes
// the change; `heard` finds the frame in what the device was handed after it (-1 when never).
using Finder = std::function<long(const rz::test::StereoSound&, size_t mark)>;
double changeLatencyMs(QTMovie& movie, double from, const std::function<void()>& prepare,
                       const std::function<void()>& change, const Finder& heard) {
    std::vector<double> trials;
    for (int trial = 0; trial < 5; ++trial) {
        prepare();
        movie.setCurrentTime(at(movie, from));
        const size_t start = written();
        movie.setRate(1.0f);  // not play(): that resumes the last trial's changed rate
        std::this_thread::sleep_for(600ms);  // the stretcher settled and the change is clear
        const size_t mark = written();
        change();
        const int rate = deviceRate();
        waitFor([&] { return written() >= mark + size_t(rate) * 2 / 5; });
        const size_t to = written();
        movie.stop();
        const auto sound = rz::test::readDiskAudio(g_capture, rate, start, to - start);
        const long frame = heard(sound, mark - start);
        if (frame >= 0) {
            trials.push_back(1000.0 * double(frame - long(mark - start)) / rate);
        }
    }
    return median(trials);
}

Finder frequencyFinder(double hz) {
    return [hz](const rz::test::StereoSound& sound, size_t mark) {
        return rz::test::onsetOfFrequency(sound.left, sound.sampleRate, mark, hz, 3.0,
                                          size_t(sound.sampleRate / 100),
                                          size_t(sound.sampleRate / 2000));
    };
}

// Where a sweep first departs from the line it drew before the change: where a change of speed
// is heard. The frequency is measured over 10 ms windows every 1 ms; a line fitted to the 300 ms
// before `mark` is what the sound would have gone on doing, and the answer is the centre of the
// first window, of four in a row, that is off that line by more than the stretcher's scatter
// (four times the fit's standard deviation, and at least 3 Hz). A fitted bend would be
// answered early by a voice that jumps to where the new speed has taken the sound by then.
long sweepDeparture(const rz::test::StereoSound& sound, size_t mark) {
    const size_t window = size_t(sound.sampleRate / 100);
    const size_t hop = size_t(sound.sampleRate / 1000);
    const size_t span = size_t(sound.sampleRate * 3 / 10);
    if (mark < span || mark + span + window > sound.frames()) {
        return -1;
    }
    std::vector<double> ts, fs;
    for (size_t s = mark - span; s + window <= mark + span; s += hop) {
        ts.push_back(double(s + window / 2));
        fs.push_back(rz::test::frequencyHz(sound.left.data() + s, window, sound.sampleRate));
    }
    double n = 0, st = 0, sf = 0, stt = 0, stf = 0;
    for (size_t i = 0; i < ts.size() && ts[i] + double(window / 2) <= double(mark); ++i) {
        const double t = ts[i] - double(mark);
        n += 1;
        st += t;
        sf += fs[i];
        stt += t * t;
        stf += t * fs[i];
    }
    const double slope = (n * stf - st * sf) / (n * stt - st * st);
    const double intercept = (sf - slope * st) / n;
    auto line = [&](size_t i) { return intercept + slope * (ts[i] - double(mark)); };
    double squares = 0;
    for (size_t i = 0; i < size_t(n); ++i) {
        squares += (fs[i] - line(i)) * (fs[i] - line(i));
    }
    const double threshold = std::max(3.0, 4.0 * std::sqrt(squares / n));
    constexpr size_t kSteadyWindows = 4;  // the departure must hold, not be one stray window
    for (size_t i = 0; i + kSteadyWindows <= ts.size(); ++i) {
        if (ts[i] < double(mark)) {
            continue;
        }
        bool off = true;
        for (size_t k = 0; k < kSteadyWindows && off; ++k) {
            off = std::fabs(fs[i + k] - line(i + k)) > threshold;
        }
        if (off) {
            return long(ts[i]);
        }
    }
    return -1;
}

// The largest pitch error in cents over -1200..+1200 at one speed, as the device got it.
double ourPitchError(QTMovie& movie, float rate) {
    double worst = 0;
    for (const float cents : {-1200.0f, -700.0f, -300.0f, 0.0f, 500.0f, 1200.0f}) {
        movie.setPitchCents(cents);
        movie.setRate(0.0f);
        movie.setCurrentTime(at(movie, 1.0));
        const size_t start = written();
        movie.setRate(rate);
        const int device = deviceRate();
        waitFor([&] { return written() >= start + size_t(device) * 13 / 10; });
        const size_t to = written();
        movie.stop();
        const auto sound = rz::test::readDiskAudio(g_capture, device, start, to - start);
        const double hz = rz::test::frequencyHz(
            sound.slice(0, size_t(device) * 4 / 10, size_t(device) * 8 / 10), sound.sampleRate);
        worst =
            std::max(worst, std::fabs(rz::test::centsBetween(440 * std::exp2(cents / 1200), hz)));
    }
    movie.setPitchCents(0);
    return worst;
}

// The same through the rubberband tool (R3, offline).
double toolPitchError(const std::string& tone, float rate) {
    double worst = 0;
    for (const float cents : {-1200.0f, -700.0f, -300.0f, 0.0f, 500.0f, 1200.0f}) {
        const std::string out = scratch("stretched.wav");
        const std::string raw = scratch("stretched.raw");
        char time[32], pitch[32];
        std::snprintf(time, sizeof time, "%.6f", 1.0 / rate);
        std::snprintf(pitch, sizeof pitch, "%.4f", cents / 100.0);
        if (rz::test::runTool({"rubberband", "-3", "-q", "-t", time, "-p", pitch, tone, out}, 2min)
                    .exitCode != 0 ||
            rz::test::runTool(
                {"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-i", out, "-f", "f32le", raw},
                1min)
                    .exitCode != 0) {
            return NAN;
        }
        const auto sound = rz::test::readDiskAudio(raw, 44100);
        const size_t from = sound.frames() / 4;
        const double hz = rz::test::frequencyHz(sound.slice(0, from, sound.frames() / 2), 44100);
        worst =
            std::max(worst, std::fabs(rz::test::centsBetween(440 * std::exp2(cents / 1200), hz)));
    }
    return worst;
}

std::string number(double value, const char* format) {
    if (std::isnan(value)) {
        return "-";
    }
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

void row(const std::string& figure, const std::string& ours, const std::string& peer,
         const std::string& goal) {
    std::printf("%s\t%s\t%s\t%s\n", figure.c_str(), ours.c_str(), peer.c_str(), goal.c_str());
    std::fflush(stdout);
}

// CPU seconds per second of sound heard, ours and mpv's, from runs taken in pairs one after
// the other, so that both meet the same state of the machine; each figure is the median over
// the pairs. Divided by the sound each child plays, not by its wall time: starting and ending
// a process are not part of playing.
constexpr int kPairs = 5;

struct Paired {
    double ours = NAN;
    double mpv = NAN;
    double ratio = NAN;  // the median of the pairs' ours / mpv
    int pairs = 0;       // in which both ran
};

Paired pairedCpuPerSecondHeard(bool haveOurs, const std::vector<std::string>& oursArgv,
                               bool haveMpv, const std::vector<std::string>& mpvArgv,
                               double secondsHeard) {
    std::vector<double> ours, mpv, ratios;
    for (int pair = 0; pair < kPairs; ++pair) {
        const ChildUse a =
            haveOurs ? runChild(oursArgv, {{{"SDL_AUDIODRIVER", "dummy"}}, 90s}) : ChildUse{};
        const ChildUse b = haveMpv ? runChild(mpvArgv, {{}, 90s}) : ChildUse{};
        if (a.ran) {
            ours.push_back(a.cpuSeconds / secondsHeard);
        }
        if (b.ran) {
            mpv.push_back(b.cpuSeconds / secondsHeard);
        }
        if (a.ran && b.ran && b.cpuSeconds > 0) {
            ratios.push_back(a.cpuSeconds / b.cpuSeconds);
        }
    }
    return {median(ours), median(mpv), median(ratios), int(ratios.size())};
}

void cpuRow(const std::string& figure, bool havePlay, const Paired& paired, double goalTimes) {
    std::string ours = havePlay ? number(paired.ours, "%.3f") : "rehearza-play not built";
    if (!std::isnan(paired.ratio)) {
        ours += " (" + number(paired.ratio, "%.2f") + " x mpv, median of " +
                std::to_string(paired.pairs) + " pairs)";
    }
    row(figure, ours, number(paired.mpv, "%.3f") + " (mpv)",
        "<= " + number(goalTimes, "%.1f") + " x mpv" +
            (std::isnan(paired.mpv) ? std::string()
                                    : " = " + number(goalTimes * paired.mpv, "%.3f")));
}

// The isolation with everything on, alone on this thread over a minute of the real music at
// 44.1 kHz, in the audio thread's 512-frame blocks: the CPU share of one core it needs.
double isolationCpuShare() {
    const std::string raw = scratch("isolation-music.raw");
    rz::test::ffmpeg(
        {"-i", fixture("real-music-15s.wav"), "-ar", "44100", "-ac", "2", "-f", "f32le", raw});
    const std::vector<float> music = rz::test::readFloats(raw);
    std::filesystem::remove(raw);
    if (music.empty()) {
        return NAN;
    }
    rz::media::IsolationSettings settings;
    settings.pan = rz::media::IsolationSettings::Pan::kRemove;
    settings.keepBelowHz = 120;
    settings.channels = rz::media::IsolationSettings::Channels::kMono;
    settings.bandLowHz = 80;
    settings.bandHighHz = 1200;
    rz::media::Isolation isolation(44100);
    isolation.setSettings(settings);
    constexpr int kBlock = 512;
    constexpr double kSeconds = 60;
    std::vector<float> block(2 * kBlock);
    const size_t frames = music.size() / 2;
    timespec start{};
    timespec end{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
    size_t at = 0;
    for (size_t done = 0; done < size_t(kSeconds * 44100); done += kBlock) {
        for (int i = 0; i < 2 * kBlock; ++i) {
            block[size_t(i)] = music[(2 * at + size_t(i)) % (2 * frames)];
        }
        at = (at + kBlock) % frames;
        isolation.process(block.data(), kBlock);
    }
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
    const double cpu =
        double(end.tv_sec - start.tv_sec) + 1e-9 * double(end.tv_nsec - start.tv_nsec);
    return cpu / kSeconds;
}

}  // namespace

int main() {
    const bool made =
        makeMusic("real-music-5min.mp3", 5 * 60) && makeMusic("real-music-60min.mp3", 60 * 60) &&
        makeOnce("real-music-15s.wav", {"-i", fixture("real-music-5min.mp3"), "-t", "15"}) &&
        makeExpression("tone440.wav", "0.5*sin(2*PI*440*t)", 10) &&
        makeExpression("tone440-3s.wav", "0.5*sin(2*PI*440*t)", 3) &&
        // 300 Hz rising to 3 kHz over 8 s: a change of speed bends the line it draws.
        makeExpression("sweep.wav", "0.5*sin(2*PI*(300*t+168.75*t*t))", 8) &&
        makeExpression("two-tones.wav", "0.5*sin(2*PI*if(lt(t\\,4)\\,440\\,660)*t)", 8);
    if (!made) {
        return 1;
    }
    const std::string play = REHEARZA_PLAY_PATH;
    const bool havePlay = exists(play);
    const bool haveMpv = installed("mpv");
    const bool haveRubberband = installed("rubberband");
    const char* notBuilt = "rehearza-play not built";

    // CPU while playing at 0.75x, -200 cents: 20 s of sound, which is 15 s of the file.
    // mpv's filter is set as our stretchers are (its own defaults preserve formants and
    // process the channels together, which costs more and sounds different).
    const double pitchScale = std::exp2(-200.0 / 1200);
    const Paired stretched =
        pairedCpuPerSecondHeard(havePlay,
                                {play, fixture("real-music-5min.mp3"), "--rate", "0.75", "--cents",
                                 "-200", "--seconds", "20"},
                                haveMpv,
                                {"mpv", "--no-config", "--no-video", "--ao=null", "--speed=0.75",
                                 "--af=rubberband=engine=finer:pitch=consistency:formant=shifted:"
                                 "channels=apart:pitch-scale=" +
                                     number(pitchScale, "%.6f"),
                                 "--length=15", fixture("real-music-5min.mp3")},
                                20);
    cpuRow("CPU per second of sound heard at 0.75x, -200 cents, R3, 44.1 kHz stereo music",
           havePlay, stretched, 1.0);
    const ChildUse tool =
        haveRubberband ? runChild({"rubberband", "-3", "-q", "-t", number(1 / 0.75, "%.6f"), "-p",
                                   "-2", fixture("real-music-15s.wav"), scratch("stretched.wav")},
                                  {{}, 120s})
                       : ChildUse{};
    // The bare stretcher's CPU over the 20 s that its output lasts.
    row("  reference: the rubberband tool (R3) doing the same 20 s of sound", "-",
        tool.ran ? number(tool.cpuSeconds / 20.0, "%.3f") : "-", "-");

    // Plain playback at 1x and 0 cents, 20 s of the same file.
    const Paired plain = pairedCpuPerSecondHeard(
        havePlay, {play, fixture("real-music-5min.mp3"), "--seconds", "20"}, haveMpv,
        {"mpv", "--no-config", "--no-video", "--ao=null", "--length=20",
         fixture("real-music-5min.mp3")},
        20);
    cpuRow("CPU per second of sound heard at 1x, 0 cents, 44.1 kHz stereo music", havePlay, plain,
           2.0);

    // The same with the part isolated, everything of it on: the centre removed above the bass,
    // mono, a guitar's band. Its goal is a share of a core, the isolation's cost included.
    const std::vector<std::string> isolatedArgs = {play,           fixture("real-music-5min.mp3"),
                                                   "--seconds",    "20",
                                                   "--remove-pan", "0",
                                                   "--keep-below", "120",
                                                   "--channels",   "mono",
                                                   "--band",       "80:1200"};
    const Paired isolated = pairedCpuPerSecondHeard(havePlay, isolatedArgs, false, {}, 20);
    row("CPU share of one core at 1x with the part isolated (pan, keep below, channels, band), "
        "44.1 kHz stereo music",
        havePlay ? number(isolated.ours, "%.4f") : notBuilt, "-", "<= 0.05");
    const double alone = isolationCpuShare();
    row("  of which the isolation alone, on one thread", number(alone, "%.4f"), "-", "<= 0.05");

    // Peak memory and CPU playing an hour-long track for 30 s.
    const ChildUse oursLong =
        havePlay ? runChild({play, fixture("real-music-60min.mp3"), "--seconds", "30"},
                            {{{"SDL_AUDIODRIVER", "dummy"}}, 90s})
                 : ChildUse{};
    const ChildUse mpvLong = haveMpv ? runChild({"mpv", "--no-config", "--no-video", "--ao=null",
                                                 "--length=30", fixture("real-music-60min.mp3")},
                                                {{}, 90s})
                                     : ChildUse{};
    row("peak resident memory playing a 60-minute mp3",
        havePlay ? number(oursLong.ran ? oursLong.peakMb : NAN, "%.0f MB") : notBuilt,
        number(mpvLong.ran ? mpvLong.peakMb : NAN, "%.0f MB") + " (mpv)",
        "<= 1.5 x mpv" + (mpvLong.ran ? " = " + number(1.5 * mpvLong.peakMb, "%.0f MB") : ""));
    row("CPU seconds in the first 30 s of playing a 60-minute mp3",
        havePlay ? number(oursLong.ran ? oursLong.cpuSeconds : NAN, "%.2f s") : notBuilt,
        number(mpvLong.ran ? mpvLong.cpuSeconds : NAN, "%.2f s") + " (mpv)",
        "<= 1.5 x mpv" + (mpvLong.ran ? " = " + number(1.5 * mpvLong.cpuSeconds, "%.2f s") : ""));

    // From here on, movies in this process, heard through the disk driver at real time. The disk
    // writer takes each block as it is made and holds no server's buffer: these rows are the
    // engine's own part of a latency, not what a listener on a sound server hears.
    g_capture = scratch("device.raw");
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", g_capture.c_str(), 1);
    ::unsetenv("SDL_DISKAUDIODELAY");

    row("in the process, at SDL's disk writer (no server buffer): play to the first sound, "
        "5-minute mp3",
        number(playLatencyMs(fixture("real-music-5min.mp3")), "%.1f ms"), "-", "<= 30 ms");
    row("in the process, at SDL's disk writer (no server buffer): play to the first sound, "
        "60-minute mp3",
        number(playLatencyMs(fixture("real-music-60min.mp3")), "%.1f ms"), "-", "<= 30 ms");

    double rateMs = NAN, pitchMs = NAN, seekMs = NAN;
    if (auto sweep = open(fixture("sweep.wav"))) {
        rateMs = changeLatencyMs(
            *sweep, 1.0, [] {}, [&] { sweep->setRate(2.0f); }, sweepDeparture);
    }
    if (auto tone = open(fixture("tone440.wav"))) {
        pitchMs = changeLatencyMs(
            *tone, 1.0, [&] { tone->setPitchCents(0); }, [&] { tone->setPitchCents(700); },
            frequencyFinder(440 * std::exp2(700.0 / 1200)));
    }
    if (auto tones = open(fixture("two-tones.wav"))) {
        seekMs = changeLatencyMs(
            *tones, 1.0, [] {}, [&] { tones->setCurrentTime(at(*tones, 5.0)); },
            frequencyFinder(660));
    }
    row("in the process, at SDL's disk writer (no server buffer): 1x to 2x to the first changed "
        "sound",
        number(rateMs, "%.1f ms"), "-", "<= 60 ms");
    row("in the process, at SDL's disk writer (no server buffer): +700 cents to the first changed "
        "sound",
        number(pitchMs, "%.1f ms"), "-", "<= 30 ms");
    row("in the process, at SDL's disk writer (no server buffer): a seek to the first sound of the "
        "new place",
        number(seekMs, "%.1f ms"), "-", "<= 30 ms");

    if (auto tone = open(fixture("tone440.wav"))) {
        for (const float rate : {0.35f, 1.0f, 2.5f}) {
            const double ourError = ourPitchError(*tone, rate);
            const double toolError =
                haveRubberband ? toolPitchError(fixture("tone440-3s.wav"), rate) : NAN;
            row("largest pitch error over -1200..+1200 cents at " + number(rate, "%.2gx"),
                number(ourError, "%.4f cents"),
                number(toolError, "%.4f cents") + " (rubberband tool)", "<= 1 cent");
        }
    }
    for (const char* name : {"device.raw", "stretched.wav", "stretched.raw"}) {
        std::filesystem::remove(scratch(name));
    }
    return 0;
}
