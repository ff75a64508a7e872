/*
 * Starts a program with posix_spawnp and learns its exit status, CPU time and peak memory through
 * wait4. spawnChild builds the argument and environment arrays and returns a pid; waitChild takes
 * that pid with the start time and either blocks or polls against the time limit; runChild chains
 * the two. A failed start travels as pid -1 and comes out as a ChildUse whose ran is false.
 */
#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

extern char** environ;

namespace rz::bench {

namespace {

// This process's environment with the options' variables set over it.
std::vector<std::string> environmentWith(const std::map<std::string, std::string>& env) {
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        // The name is what stands before the first '='. With PATH=/bin inherited and PATH also in
        // env, the inherited entry is dropped, leaving only the one appended below.
        if (!env.contains(entry.substr(0, entry.find('=')))) {
            environment.push_back(entry);
        }
    }
    for (const auto& [key, value] : env) {
        environment.push_back(key + "=" + value);
    }
    return environment;
}

// The pointers lead into the strings' own buffers, so the strings must outlive them and stay
// unchanged while they are in use.
std::vector<char*> pointersTo(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (auto& s : strings) {
        pointers.push_back(s.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

double seconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

}  // namespace

pid_t spawnChild(const std::vector<std::string>& argv, const ChildOptions& options) {
    std::vector<std::string> arguments = argv;
    std::vector<std::string> environment = environmentWith(options.env);
    std::vector<char*> args = pointersTo(arguments);
    std::vector<char*> envp = pointersTo(environment);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

ChildUse waitChild(pid_t pid, std::chrono::steady_clock::time_point start,
                   const ChildOptions& options) {
    ChildUse use;
    if (pid <= 0) {
        return use;
    }
    int status = 0;
    rusage usage{};
    if (options.timeout.count() == 0) {
        if (::wait4(pid, &status, 0, &usage) != pid) {
            return use;
        }
    } else {
        // Polled, so that a child that hangs is killed rather than the benchmark waiting on it.
        while (::wait4(pid, &status, WNOHANG, &usage) == 0) {
            // A child killed here is still waited for, so that it leaves no zombie; its figures
            // stay at zero and ran stays false.
            if (std::chrono::steady_clock::now() - start > options.timeout) {
                ::kill(pid, SIGKILL);
                ::wait4(pid, &status, 0, &usage);
                return use;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    use.wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    use.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    use.peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
    // A child ended by a signal or with a non-zero status keeps its figures but does not count as
    // having run.
    use.ran = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return use;
}

ChildUse runChild(const std::vector<std::string>& argv, const ChildOptions& options) {
    // Taken before the spawn, so the wall time includes starting the program.
    const auto start = std::chrono::steady_clock::now();
    return waitChild(spawnChild(argv, options), start, options);
}

}  // namespace rz::bench
