// Cost of the picture: a 720p H.264 clip (2-second groups of pictures with B-frames, as cameras
// and video sites make them) played through the video decoder as the movie view does, at a
// 60 Hz display, forwards and backwards. Prints the share of one core the process used and how
// many ticks of the display found the frame due at their time (the rest held the one before).

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "media/video/video_decoder.h"

namespace {

constexpr double kFps = 30;
constexpr double kClipSeconds = 30;
constexpr double kPlaySeconds = 8;  // of wall time per figure: long enough to average jobs
constexpr auto kDisplayTick = std::chrono::microseconds(16667);  // 60 Hz

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& time) { return time.tv_sec + time.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Playing {
    double cpuShare = 0;  // of one core
    int ticks = 0;        // of the display
    int onTime = 0;       // ticks that showed the frame due at their time
    bool inOrder = true;  // never a frame from the wrong side of the one before
};

Playing play(const std::string& path, double from, double rate) {
    Playing result;
    auto opened = rz::media::VideoDecoder::open(path);
    if (!opened.decoder) {
        std::fprintf(stderr, "%s\n", opened.error.c_str());
        return result;
    }
    rz::media::VideoDecoder& decoder = *opened.decoder;
    decoder.setOutputSize(1280, 720);
    const double cpuBefore = cpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    auto tick = start;
    double lastStart = rate > 0 ? -1e9 : 1e9;
    for (;;) {
        tick += kDisplayTick;
        std::this_thread::sleep_until(tick);
        const double elapsed = std::chrono::duration<double>(tick - start).count();
        if (elapsed > kPlaySeconds) {
            break;
        }
        const double now = from + rate * elapsed;
        const auto frame = decoder.frameAt(now, rate);
        ++result.ticks;
        if (frame) {
            result.onTime += frame->covers(now) ? 1 : 0;
            result.inOrder = result.inOrder &&
                             (rate > 0 ? frame->start >= lastStart : frame->start <= lastStart);
            lastStart = frame->start;
        }
    }
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.cpuShare = (cpuSeconds() - cpuBefore) / wall;
    return result;
}

}  // namespace

int main() {
    char folder[] = "/tmp/rehearza-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        return 1;
    }
    const std::string clip = std::string(folder) + "/clip720.mp4";
    // Noise makes the picture cost what filmed video costs to decode.
    const std::string make =
        "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i "
        "testsrc2=size=1280x720:rate=30:duration=" +
        std::to_string(kClipSeconds) +
        " -vf noise=alls=12:allf=t -c:v libx264 -preset veryfast -g 60 -b:v 4M " + clip;
    if (std::system(make.c_str()) != 0) {
        std::filesystem::remove_all(folder);
        return 1;
    }
    struct Row {
        const char* name;
        double from;
        double rate;
        const char* cpuGoal;
    };
    for (const Row& row :
         {Row{"0.5x forward", 2.0, 0.5, "< 50 %"}, Row{"0.5x backward", 26.0, -0.5, "< 50 %"},
          Row{"2.5x backward", 26.0, -2.5, "< 150 %"}}) {
        const Playing result = play(clip, row.from, row.rate);
        std::printf("720p H.264 video %s: CPU\t%.0f %% of a core\t-\t%s\n", row.name,
                    result.cpuShare * 100, row.cpuGoal);
        std::printf(
            "720p H.264 video %s: display ticks showing the frame due\t%.1f %%%s\t-\t"
            "100 %%\n",
            row.name, 100.0 * result.onTime / std::max(1, result.ticks),
            result.inOrder ? "" : " (out of order)");
    }
    std::filesystem::remove_all(folder);
    return 0;
}
