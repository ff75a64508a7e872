// Export speed: a 4.5-minute stereo song written at 0.75x and -200 cents with the R3 engine, as
// the export writes it (.mov with AAC), against the rubberband command-line tool doing the same
// stretch with -3 into a WAV file, measured in the same run. Figures are times real time, of the
// wall clock and, beside them, of the CPU: the export spreads its work over several threads
// where the tool has one, so the wall clock alone says more for it than the work it does.
// Export memory: the peak resident memory of the rehearza-render tool writing the same movie.

#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_fixtures.h"
#include "child_process.h"
#include "media/writing/movie_writer.h"

namespace {

constexpr double kSongSeconds = 270;  // 4.5 minutes, a typical song
constexpr float kSpeed = 0.75F;
constexpr float kCents = -200.0F;

double secondsOf(const std::chrono::steady_clock::duration& d) {
    return std::chrono::duration<double>(d).count();
}

// User and system time of this process, every thread of it.
double processCpuSeconds() {
    rusage use{};
    ::getrusage(RUSAGE_SELF, &use);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(use.ru_utime) + seconds(use.ru_stime);
}

// The peak resident memory in MB of the render tool writing `song` to `movie`; 0 when it fails.
double renderToolPeakMb(const std::string& song, const std::string& movie) {
    const rz::bench::ChildUse use =
        rz::bench::runChild({REHEARZA_RENDER_PATH, song, movie, "--speed", std::to_string(kSpeed),
                             "--cents", std::to_string(kCents)});
    return use.ran ? use.peakMb : 0;
}

}  // namespace

int main() {
    char folder[] = "/tmp/rehearza-bench-export-XXXXXX";
    if (!::mkdtemp(folder)) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string dir = folder;
    // Real music, so that the stretcher does the work that music asks of it.
    if (!rz::bench::makeMusic("real-music-270s.wav", int(kSongSeconds))) {
        return 1;
    }
    const std::string song = rz::bench::fixture("real-music-270s.wav");

    rz::media::RenderSettings settings;
    settings.rate = kSpeed;
    settings.pitchCents = kCents;
    const auto ourStart = std::chrono::steady_clock::now();
    const double ourCpuStart = processCpuSeconds();
    std::string error;
    const bool written =
        rz::media::MovieWriter::start(song, dir + "/song.mov", settings)->wait(&error);
    const double ours = kSongSeconds / secondsOf(std::chrono::steady_clock::now() - ourStart);
    const double ourCpu = kSongSeconds / (processCpuSeconds() - ourCpuStart);
    if (!written) {
        std::fprintf(stderr, "bench_export: %s\n", error.c_str());
    }

    const rz::bench::ChildUse peerUse =
        rz::bench::runChild({"rubberband", "-3", "-t", std::to_string(1.0 / kSpeed), "-p",
                             std::to_string(kCents / 100.0F), song, dir + "/peer.wav"});

    const double peakMb = renderToolPeakMb(song, dir + "/tool.mov");
    std::filesystem::remove_all(dir);
    char peerWall[32] = "n/a";
    char peerCpu[32] = "n/a";
    if (peerUse.ran) {
        std::snprintf(peerWall, sizeof peerWall, "%.1f (rubberband tool)",
                      kSongSeconds / peerUse.wallSeconds);
        std::snprintf(peerCpu, sizeof peerCpu, "%.1f (rubberband tool)",
                      kSongSeconds / peerUse.cpuSeconds);
    }
    std::printf(
        "export 4.5 min of stereo music at 0.75x, -200 cents, R3: x real time, wall clock"
        "\t%.1f\t%s\t>= 2 x peer\n",
        written ? ours : 0.0, peerWall);
    std::printf(
        "export 4.5 min of stereo music at 0.75x, -200 cents, R3: x real time, CPU (all threads)"
        "\t%.1f\t%s\t-\n",
        written ? ourCpu : 0.0, peerCpu);
    if (peakMb > 0) {
        std::printf(
            "export 4.5 min of stereo music at 0.75x, -200 cents: peak memory\t%.0f MB\t-\t"
            "<= 200 MB at any length\n",
            peakMb);
    } else {
        std::printf(
            "export 4.5 min of stereo music at 0.75x, -200 cents: peak memory\tfailed\t-\t-\n");
    }
    return written && peakMb > 0 ? 0 : 1;
}
