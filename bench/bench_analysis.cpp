// The beat analysis of a track, as a load runs it and as rehearza-play --analyse prints it:
// the CPU time and peak memory of the tool on 5 and 60 minutes of real music (the sound decoded
// again from the mp3, the onset function, the tempo tracker and the downbeats). The goal is
// 1.5 s of one core per 5 minutes of sound, with the hour held in tens of megabytes.

#include <cstdio>
#include <string>

#include "bench_fixtures.h"
#include "child_process.h"

int main() {
    struct Length {
        const char* name;
        int seconds;
    };
    const Length lengths[] = {{"real-music-5min.mp3", 300}, {"real-music-60min.mp3", 3600}};
    int failed = 0;
    for (const Length& length : lengths) {
        if (!rz::bench::makeMusic(length.name, length.seconds)) {
            return 1;
        }
        const rz::bench::ChildUse use =
            rz::bench::runChild({REHEARZA_PLAY_PATH, "--analyse", rz::bench::fixture(length.name)});
        const int minutes = length.seconds / 60;
        if (!use.ran) {
            std::printf("beat analysis of a %d-minute mp3\tfailed\t-\t-\n", minutes);
            ++failed;
            continue;
        }
        std::printf(
            "beat analysis of a %d-minute mp3 (rehearza-play --analyse)\t%.2f s CPU (%.2f s a "
            "5 minutes), %.2f s wall, %.0f MB peak\t-\t<= 1.5 s CPU a 5 minutes\n",
            minutes, use.cpuSeconds, use.cpuSeconds * 300.0 / length.seconds, use.wallSeconds,
            use.peakMb);
    }
    return failed;
}
