// Export speed: a 4.5-minute stereo song written at 0.75x and -200 cents with the R3 engine, as
// the export writes it (.mov with AAC), against the rubberband command-line tool doing the same
// stretch with -3 into a WAV file, measured in the same run. Figures are times real time, of the
// wall clock and, beside them, of the CPU: the export spreads its work over several threads
// where the tool has one, so the wall clock alone says more for it than the work it does.
// Export memory: the peak resident memory of the rehearza-render tool writing the same movie.
// Export at 1x and 0 cents, where nothing is stretched: the tool's CPU time and peak memory
// writing the song to .m4a, against ffmpeg encoding it to .m4a with the same encoder.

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

// The row of the export at normal speed: the render tool's CPU time and peak memory against
// ffmpeg's writing the same AAC file.
void printNormalSpeedRow(const std::string& song, const std::string& dir) {
    const rz::bench::ChildUse ours =
        rz::bench::runChild({REHEARZA_RENDER_PATH, song, dir + "/normal.m4a", "--speed", "1"});
    const rz::bench::ChildUse peer =
        rz::bench::runChild({"ffmpeg", "-v", "error", "-y", "-i", song, "-c:a", "aac", "-b:a",
                             "256k", dir + "/peer.m4a"});
    char oursText[64] = "failed";
    char peerText[64] = "n/a";
    if (ours.ran) {
        std::snprintf(oursText, sizeof oursText, "%.1f s CPU, %.0f MB", ours.cpuSeconds,
                      ours.peakMb);
    }
    if (peer.ran) {
        std::snprintf(peerText, sizeof peerText, "%.1f s CPU, %.0f MB (ffmpeg)", peer.cpuSeconds,
                      peer.peakMb);
    }
    std::printf(
        "export 4.5 min stereo at 1x, 0 cents to .m4a: CPU and peak memory\t%s\t%s\t"
        "<= 2 x peer's CPU, <= 64 MB at any length\n",
        oursText, peerText);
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

    // The children first: a child's peak memory counts the parent's it was forked from, which
    // the export written in this process below raises to its own peak.
    const double peakMb = renderToolPeakMb(song, dir + "/tool.mov");
    printNormalSpeedRow(song, dir);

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
