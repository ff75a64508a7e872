// The decoded-sound store's figures: what decoding an hour of mp3 costs in time and memory (the
// store spills past its budget; ffmpeg decoding to nothing is the peer), and how soon after
// opening the first 100 ms of sound can be played, for a short and a long file.
//
// The hour's decoding runs in a child process (this program again, with --decode FILE) so that
// wait4 gives its own peak resident memory, measured the same way as ffmpeg's.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "bench_fixtures.h"
#include "child_process.h"
#include "media/source/media_source.h"

namespace {

using Clock = std::chrono::steady_clock;

using rz::bench::ChildUse;
using rz::bench::runChild;

// The child: opens the file and waits until the whole of it is decoded into the store.
int decodeWhole(const std::string& path) {
    auto opened = rz::media::MediaSource::open(path);
    if (!opened.source || !opened.source->store()) {
        std::fprintf(stderr, "%s\n", opened.error.c_str());
        return 1;
    }
    const auto store = opened.source->store();
    while (!store->isFinished()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return store->isComplete() ? 0 : 1;
}

// Median over a few runs of the time from open() until 100 ms of sound is in the store (the
// file is in the page cache after the first run, as a file just added to the list is).
double millisecondsToFirstSound(const std::string& path) {
    constexpr int kRuns = 7;
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = Clock::now();
        auto opened = rz::media::MediaSource::open(path);
        if (!opened.source || !opened.source->store()) {
            return -1;
        }
        const auto store = opened.source->store();
        const int64_t wanted = store->sampleRate() / 10;
        while (store->framesAvailable() < wanted && !store->isFinished()) {
            std::this_thread::yield();
        }
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--decode") {
        return decodeWhole(argv[2]);
    }
    const std::string shortFile = rz::bench::fixture("music-5min.mp3");
    const std::string longFile = rz::bench::fixture("music-60min.mp3");
    if (!rz::bench::makeMusic("music-5min.mp3", 300) ||
        !rz::bench::makeMusic("music-60min.mp3", 3600)) {
        return 1;
    }

    // Once first to bring the file into the page cache, so that both read it from RAM.
    runChild({"ffmpeg", "-nostdin", "-i", longFile, "-f", "null", "-"});
    const ChildUse ours = runChild({"/proc/self/exe", "--decode", longFile});
    const ChildUse peer = runChild({"ffmpeg", "-nostdin", "-i", longFile, "-f", "null", "-"});
    char peerTime[64] = "-";
    char peerMemory[64] = "-";
    if (peer.ran) {
        std::snprintf(peerTime, sizeof peerTime, "%.1f s (ffmpeg -f null)", peer.wallSeconds);
        std::snprintf(peerMemory, sizeof peerMemory, "%.0f MB (ffmpeg -f null)", peer.peakMb);
    }
    if (ours.ran) {
        std::printf(
            "decode a 60-minute mp3 into the store: wall time\t%.1f s\t%s\t"
            "<= 1.5 x ffmpeg\n",
            ours.wallSeconds, peerTime);
        // The whole hour decoded is 3600 s x 44100 x 8 bytes = 1270 MB; the store holds its
        // budget (48 MiB) of it in RAM and the rest in its spill file.
        std::printf(
            "decode a 60-minute mp3 into the store: peak resident memory\t%.0f MB\t%s\t"
            "<= 120 MB (decoded: 1270 MB)\n",
            ours.peakMb, peerMemory);
    } else {
        std::printf("decode a 60-minute mp3 into the store\tfailed\t-\t-\n");
    }
    std::printf("open to the first 100 ms of sound, 5-minute mp3\t%.1f ms\t-\t<= 30 ms\n",
                millisecondsToFirstSound(shortFile));
    std::printf("open to the first 100 ms of sound, 60-minute mp3\t%.1f ms\t-\t<= 30 ms\n",
                millisecondsToFirstSound(longFile));
    return 0;
}
