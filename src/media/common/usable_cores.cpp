#include "media/common/usable_cores.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace rz::media {

int usableCores() {
    cpu_set_t mask;
    CPU_ZERO(&mask);
    if (sched_getaffinity(0, sizeof(mask), &mask) == 0) {
        return std::max(CPU_COUNT(&mask), 1);
    }
    // A machine of more cores than the mask holds: all of them, as the system counts them.
    return std::max(static_cast<int>(std::thread::hardware_concurrency()), 1);
}

}  // namespace rz::media
