// Export speed: a 4.5-minute stereo song written at 0.75x and -200 cents with the R3 engine, as
// the export writes it (.mov with AAC), against the rubberband command-line tool doing the same
// stretch with -3 into a WAV file, measured in the same run. Figures are times real time.
// Export memory: the peak resident memory of the rehearza-render tool writing the same movie.
// Export at 1x and 0 cents, where nothing is stretched: the tool's CPU time and peak memory
// writing the song to .m4a, against ffmpeg encoding it to .m4a with the same encoder.

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "child_process.h"
#include "media/writing/movie_writer.h"

namespace {

constexpr double kSongSeconds = 270;  // 4.5 minutes, a typical song
constexpr float kSpeed = 0.75F;
constexpr float kCents = -200.0F;

double secondsOf(const std::chrono::steady_clock::duration& d) {
    return std::chrono::duration<double>(d).count();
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
    const std::string song = dir + "/song.wav";
    // Two tones under pink noise: broadband, as music is, so the stretcher does its full work.
    const std::string make = "sox -n -r 44100 -c 2 " + song + " synth " +
                             std::to_string(kSongSeconds) +
                             " sine 220 sine 330 pinknoise remix 1,2,3 1,2,3 gain -6";
    if (std::system(make.c_str()) != 0) {
        std::fprintf(stderr, "bench_export: sox could not make the song\n");
        return 1;
    }

    // The children first: a child's peak memory counts the parent's it was forked from, which
    // the export written in this process below raises to its own peak.
    const double peakMb = renderToolPeakMb(song, dir + "/tool.mov");
    printNormalSpeedRow(song, dir);

    rz::media::RenderSettings settings;
    settings.rate = kSpeed;
    settings.pitchCents = kCents;
    const auto ourStart = std::chrono::steady_clock::now();
    std::string error;
    const bool written =
        rz::media::MovieWriter::start(song, dir + "/song.mov", settings)->wait(&error);
    const double ours = kSongSeconds / secondsOf(std::chrono::steady_clock::now() - ourStart);
    if (!written) {
        std::fprintf(stderr, "bench_export: %s\n", error.c_str());
    }

    const std::string peerCommand = "rubberband -3 -t " + std::to_string(1.0 / kSpeed) + " -p " +
                                    std::to_string(kCents / 100.0F) + " " + song + " " + dir +
                                    "/peer.wav > /dev/null 2>&1";
    const auto peerStart = std::chrono::steady_clock::now();
    const int peerStatus = std::system(peerCommand.c_str());
    const double peer = kSongSeconds / secondsOf(std::chrono::steady_clock::now() - peerStart);

    std::filesystem::remove_all(dir);
    char peerText[32] = "n/a";
    if (peerStatus == 0) {
        std::snprintf(peerText, sizeof peerText, "%.1f", peer);
    }
    std::printf(
        "export 4.5 min stereo at 0.75x, -200 cents, R3 (x real time)\t%.1f\t%s\t"
        ">= 2 x peer\n",
        written ? ours : 0.0, peerText);
    if (peakMb > 0) {
        std::printf(
            "export 4.5 min stereo at 0.75x, -200 cents: peak memory\t%.0f MB\t-\t"
            "<= 200 MB at any length\n",
            peakMb);
    } else {
        std::printf("export 4.5 min stereo at 0.75x, -200 cents: peak memory\tfailed\t-\t-\n");
    }
    return written && peakMb > 0 ? 0 : 1;
}
