// Cost of the two time texts: the cue timer writes them ten times a second and the play-list
// table once per visible row and column on every repaint.

#include <chrono>
#include <cstdio>

#include "engine/time_text.h"

using rz::media::QTMakeTime;

namespace {

template <typename Format>
double nanosecondsPerCall(Format format) {
    constexpr int kCalls = 200000;
    qsizetype sink = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kCalls; ++i) {
        sink += format(QTMakeTime(int64_t{i} * 4410, 44100))->size();
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    if (sink == 0) {
        std::puts("impossible");
    }
    return std::chrono::duration<double, std::nano>(elapsed).count() / kCalls;
}

}  // namespace

int main() {
    std::printf("long time text (stringFromQTTime)\t%.0f ns\t-\t< 2000 ns\n",
                nanosecondsPerCall(rz::stringFromQTTime));
    std::printf("short time text (stringFromQTTimeLite)\t%.0f ns\t-\t< 2000 ns\n",
                nanosecondsPerCall(rz::stringFromQTTimeLite));
    return 0;
}
