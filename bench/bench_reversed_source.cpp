// The reversed export's source on an hour of mp3: the largest its spill file grows while the
// whole hour is handed on backwards (the hour decoded is 1270 MB), how long that takes, and
// that nothing is left in the cache folder afterwards.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_fixtures.h"
#include "media/common/spill_file.h"
#include "media/writing/movie_render_source.h"
#include "support/media_fixtures.h"

int main() {
    const std::string path = rz::bench::fixture("real-music-60min.mp3");
    if (!rz::bench::makeMusic("real-music-60min.mp3", 3600)) {
        return 1;
    }
    const std::string cache = rz::media::SpillFile::folder();
    const auto start = std::chrono::steady_clock::now();
    std::atomic<bool> cancelled{false};
    auto opened = rz::media::RenderSource::open(path, true, cancelled);
    if (!opened.source) {
        std::fprintf(stderr, "bench_reversed_source: %s\n", opened.error.c_str());
        std::printf("reversed export's source of a 60-minute mp3\tfailed\t-\t-\n");
        return 1;
    }
    constexpr int64_t kBlock = 65536;
    std::vector<float> block(kBlock * 2);
    int64_t largest = rz::test::largestOpenFileIn(cache);
    int64_t got = 0;
    while ((got = opened.source->read(block.data(), kBlock)) > 0) {
        largest = std::max(largest, rz::test::largestOpenFileIn(cache));
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    opened.source.reset();
    // Nothing open, and no name left behind in the folder either.
    bool leftNothing = rz::test::largestOpenFileIn(cache) < 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(cache, error)) {
        leftNothing &= entry.path().filename().string().rfind("rehearza-sound-", 0) != 0;
    }
    std::printf(
        "reversed export's source of a 60-minute mp3: largest spill file\t%.0f MB\t-\t"
        "<= 256 MB (decoded: 1270 MB)\n",
        static_cast<double>(largest) / (1 << 20));
    std::printf(
        "reversed export's source of a 60-minute mp3: decoded and handed on backwards\t%.1f s"
        "\t-\t-\n",
        seconds);
    std::printf(
        "reversed export's source of a 60-minute mp3: spill left once closed\t%s\t-\tnone\n",
        leftNothing ? "none" : "a file");
    return got < 0 || !leftNothing ? 1 : 0;
}
