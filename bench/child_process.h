#pragma once

// The benchmarks' programs run as child processes, so that wait4 gives each its own CPU time
// and peak resident memory, measured the same way for Rehearza's tools and for the peers.

#include <sys/types.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace rz::bench {

struct ChildUse {
    bool ran = false;  // started, and exited with 0 before any time limit
    double wallSeconds = 0;
    double cpuSeconds = 0;  // user and system
    double peakMb = 0;
};

struct ChildOptions {
    std::map<std::string, std::string> env;  // set over this process's environment
    std::chrono::seconds timeout{0};         // killed past it; 0 waits for as long as it runs
};

// Starts `argv` (looked up on PATH) with its input, output and errors on /dev/null. The
// child's pid, or -1 when it could not start.
pid_t spawnChild(const std::vector<std::string>& argv, const ChildOptions& options = {});

// Waits for a child that spawnChild started at `start`, killing it past the options' timeout.
ChildUse waitChild(pid_t pid, std::chrono::steady_clock::time_point start,
                   const ChildOptions& options = {});

// Both: runs `argv` to its end.
ChildUse runChild(const std::vector<std::string>& argv, const ChildOptions& options = {});

}  // namespace rz::bench
