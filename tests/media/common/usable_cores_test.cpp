// The cores the threads of the media layer are counted on: those the thread may run on, not
// every core of the machine.

#include "media/common/usable_cores.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <thread>

namespace {

// `body` on a thread of its own whose affinity is the machine's first `cores` cores.
template <typename Body>
void onCores(int cores, Body body) {
    std::thread([&] {
        cpu_set_t all;
        CPU_ZERO(&all);
        ASSERT_EQ(sched_getaffinity(0, sizeof(all), &all), 0);
        cpu_set_t some;
        CPU_ZERO(&some);
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < cores; ++cpu) {
            if (CPU_ISSET(cpu, &all)) {
                CPU_SET(cpu, &some);
                ++taken;
            }
        }
        ASSERT_EQ(sched_setaffinity(0, sizeof(some), &some), 0);
        body();
    }).join();
}

TEST(UsableCores, CountsTheCoresTheThreadMayRunOn) {
    const int all = rz::media::usableCores();
    EXPECT_GE(all, 1);
    EXPECT_LE(all, static_cast<int>(std::thread::hardware_concurrency()));
    onCores(1, [] { EXPECT_EQ(rz::media::usableCores(), 1); });
    if (all >= 2) {
        onCores(2, [] { EXPECT_EQ(rz::media::usableCores(), 2); });
    }
}

}  // namespace
