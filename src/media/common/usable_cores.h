#pragma once

// How many cores the calling thread may run on, and so the threads it starts: its affinity mask
// (taskset, a container's cpuset), which std::thread::hardware_concurrency() does not heed (it
// counts every core of the machine).

namespace rz::media {

// Any thread. At least 1.
int usableCores();

}  // namespace rz::media
