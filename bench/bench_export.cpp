// Export speed: a 4.5-minute stereo song written at 0.75x and -200 cents with the R3 engine, as
// the export writes it (.mov with AAC), against the rubberband command-line tool doing the same
// stretch with -3 into a WAV file, measured in the same run. Figures are times real time.
// Export memory: the peak resident memory of the rehearza-render tool writing the same movie.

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

    const double peakMb = renderToolPeakMb(song, dir + "/tool.mov");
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
