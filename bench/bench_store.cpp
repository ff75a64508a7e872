// The decoded-sound store's figures: how soon after opening the first 100 ms of sound can be
// played, for a short and a long file, and what reaching the last minute of an hour of mp3 just
// opened costs in time, CPU and memory (the store decodes only near the playhead; ffmpeg
// decoding the whole hour to nothing is the peer).
//
// The hour runs in a child process (this program again, with --decode FILE) so that wait4
// gives its own CPU and peak resident memory, measured the same way as ffmpeg's.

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

// The child: opens the file, seeks into its last minute and waits until a second of sound is
// decoded there.
int decodeAtTheEnd(const std::string& path) {
    auto opened = rz::media::MediaSource::open(path);
    if (!opened.source || !opened.source->store()) {
        std::fprintf(stderr, "%s\n", opened.error.c_str());
        return 1;
    }
    const auto store = opened.source->store();
    const int64_t target = store->lengthFrames() - 60 * int64_t{store->sampleRate()};
    store->setPlayhead(target, 1);
    store->wake();
    std::vector<float> second(static_cast<size_t>(store->sampleRate()) * 2);
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (store->read(target, second.data(), store->sampleRate()) < store->sampleRate()) {
        if (Clock::now() > deadline) {
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return 0;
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
        return decodeAtTheEnd(argv[2]);
    }
    const std::string shortFile = rz::bench::fixture("music-5min.mp3");
    const std::string longFile = rz::bench::fixture("music-60min.mp3");
    if (!rz::bench::makeMusic("music-5min.mp3", 300) ||
        !rz::bench::makeMusic("music-60min.mp3", 3600)) {
        return 1;
    }

    // Once first to bring the file into the page cache, so that both read it from RAM.
    runChild({"ffmpeg", "-nostdin", "-i", longFile, "-f", "null", "-"});
    const ChildUse ours =
        runChild({"/proc/self/exe", "--decode", longFile}, {{}, std::chrono::seconds(120)});
    const ChildUse peer = runChild({"ffmpeg", "-nostdin", "-i", longFile, "-f", "null", "-"});
    char peerTime[64] = "-";
    char peerMemory[64] = "-";
    if (peer.ran) {
        std::snprintf(peerTime, sizeof peerTime, "%.1f s (ffmpeg -f null)", peer.wallSeconds);
        std::snprintf(peerMemory, sizeof peerMemory, "%.0f MB (ffmpeg -f null)", peer.peakMb);
    }
    if (ours.ran) {
        std::printf(
            "open a 60-minute mp3 and decode a second in its last minute: wall time\t%.2f s\t%s"
            "\t<= 1.5 x ffmpeg\n",
            ours.wallSeconds, peerTime);
        std::printf(
            "open a 60-minute mp3 and decode a second in its last minute: CPU\t%.2f s\t"
            "%.1f s (ffmpeg -f null)\t-\n",
            ours.cpuSeconds, peer.cpuSeconds);
        // The whole hour decoded is 3600 s x 44100 x 8 bytes = 1270 MB; the store holds its
        // budget (48 MiB) at most and nothing on disk.
        std::printf(
            "open a 60-minute mp3 and decode a second in its last minute: peak resident memory"
            "\t%.0f MB\t%s\t<= 120 MB (decoded: 1270 MB)\n",
            ours.peakMb, peerMemory);
    } else {
        std::printf("open a 60-minute mp3 and decode a second in its last minute\tfailed\t-\t-\n");
    }
    std::printf("open to the first 100 ms of sound, 5-minute mp3\t%.1f ms\t-\t<= 30 ms\n",
                millisecondsToFirstSound(shortFile));
    std::printf("open to the first 100 ms of sound, 60-minute mp3\t%.1f ms\t-\t<= 30 ms\n",
                millisecondsToFirstSound(longFile));
    return 0;
}
