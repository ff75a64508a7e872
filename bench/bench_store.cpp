// The decoded-sound store's figures: how soon after opening the first 100 ms of sound can be
// played, for a short and a long file, and what reaching the last minute of an hour of mp3 just
// opened costs in time, CPU and memory, beside ffmpeg doing the same: seeking into the last
// minute before it reads (-ss before -i) and decoding one second there to nothing.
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

// The run of median wall time, whose CPU and memory go with it; not run when none ran.
ChildUse medianUse(std::vector<ChildUse> runs) {
    std::erase_if(runs, [](const ChildUse& use) { return !use.ran; });
    if (runs.empty()) {
        return {};
    }
    std::sort(runs.begin(), runs.end(),
              [](const ChildUse& a, const ChildUse& b) { return a.wallSeconds < b.wallSeconds; });
    return runs[runs.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--decode") {
        return decodeAtTheEnd(argv[2]);
    }
    const std::string shortFile = rz::bench::fixture("real-music-5min.mp3");
    const std::string longFile = rz::bench::fixture("real-music-60min.mp3");
    if (!rz::bench::makeMusic("real-music-5min.mp3", 300) ||
        !rz::bench::makeMusic("real-music-60min.mp3", 3600)) {
        return 1;
    }

    // Once first to bring the file into the page cache, so that both read it from RAM.
    runChild({"ffmpeg", "-nostdin", "-i", longFile, "-f", "null", "-"});
    // The fixture is exactly an hour long: its last minute starts at 3540 s, where the child
    // seeks too (the length less a minute).
    const std::vector<std::string> peerArgv = {"ffmpeg", "-nostdin", "-ss", "3540", "-i", longFile,
                                               "-t",     "1",        "-f",  "null", "-"};
    // Taken in pairs, one after the other, and the median of each kept: one run of either is
    // tenths of a second, within the scatter of a process's start.
    constexpr int kPairs = 5;
    std::vector<ChildUse> oursRuns, peerRuns;
    for (int pair = 0; pair < kPairs; ++pair) {
        oursRuns.push_back(
            runChild({"/proc/self/exe", "--decode", longFile}, {{}, std::chrono::seconds(120)}));
        peerRuns.push_back(runChild(peerArgv, {{}, std::chrono::seconds(120)}));
    }
    const ChildUse ours = medianUse(oursRuns);
    const ChildUse peer = medianUse(peerRuns);
    char peerTime[64] = "-";
    char peerCpu[64] = "-";
    char peerMemory[64] = "-";
    if (peer.ran) {
        std::snprintf(peerTime, sizeof peerTime, "%.2f s (ffmpeg -ss)", peer.wallSeconds);
        std::snprintf(peerCpu, sizeof peerCpu, "%.2f s (ffmpeg -ss)", peer.cpuSeconds);
        std::snprintf(peerMemory, sizeof peerMemory, "%.0f MB (ffmpeg -ss)", peer.peakMb);
    }
    if (ours.ran) {
        std::printf(
            "open a 60-minute mp3 and decode a second in its last minute: wall time\t%.2f s\t%s"
            "\t<= 1.5 x ffmpeg\n",
            ours.wallSeconds, peerTime);
        std::printf(
            "open a 60-minute mp3 and decode a second in its last minute: CPU\t%.2f s\t%s"
            "\t<= 1.5 x ffmpeg\n",
            ours.cpuSeconds, peerCpu);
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
