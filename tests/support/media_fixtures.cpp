/*
 * Runs external programs and prepares or inspects files for tests. Every tool run goes through
 * runTool, which starts the child, polls it until it ends or the deadline passes, and returns its
 * exit code with what it printed. makeTone builds a filter expression and hands it to ffmpeg,
 * which adds the common options and turns a non-zero exit into a test failure. Temporary folders
 * are tied to the lifetime of a TempDir, including the one runTool keeps its output file in.
 */
#include "support/media_fixtures.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>

extern char** environ;

namespace rz::test {

TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkdtemp overwrites the X's in place, so pattern holds the
    // real folder name afterwards.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/rehearza-test-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "cannot make a temporary folder from " << pattern;
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void makeOlder(const std::string& path, int seconds) {
    // The first entry is the access time, left as it is; the second is the modification time.
    const timespec times[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - seconds, 0}};
    if (::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) {
        ADD_FAILURE() << "cannot change the time of " << path << ": " << std::strerror(errno);
    }
}

ToolResult runTool(const std::vector<std::string>& argv, std::chrono::milliseconds timeout) {
    ToolResult result;
    TempDir scratch;
    // The child writes to a file, not a pipe: nothing here reads while it runs, so a full pipe
    // would block a talkative tool until the deadline.
    const std::string outputPath = scratch.file("output");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // This must follow the redirection of standard output, so that both streams share one file and
    // one write position.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // The pointers refer to the strings in argv, which must hold at least the program name; the
    // list has to end in a null pointer.
    std::vector<char*> args;
    for (const auto& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        result.output = "cannot start " + argv[0];
        return result;
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        // After the kill, the second wait collects the child so that no zombie remains. The exit
        // code stays -1, and the message replaces the tool's own output.
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            result.output = argv[0] + " did not finish in time\n";
            return result;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::ifstream in(outputPath);
    result.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A child ended by a signal has no exit status and gives -1.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

void ffmpeg(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"ffmpeg",    "-nostdin", "-hide_banner",
                                     "-loglevel", "error",    "-y"};
    argv.insert(argv.end(), args.begin(), args.end());
    const ToolResult result = runTool(argv);
    ASSERT_EQ(result.exitCode, 0) << result.output;
}

void makeTone(const std::string& path, double hz, double seconds, int rate, int channels,
              double amplitude, const std::vector<std::string>& codecArgs) {
    // aevalsrc gives an exact sine of the asked amplitude (lavfi's sine source is fixed at 1/8).
    const std::string expression =
        std::to_string(amplitude) + "*sin(2*PI*" + std::to_string(hz) + "*t)";
    // aevalsrc separates channels with a bar: two channels at 0.5 and 440 Hz give
    // "0.500000*sin(2*PI*440.000000*t)" twice, joined by "|".
    std::string channelExpressions = expression;
    for (int c = 1; c < channels; ++c) {
        channelExpressions += "|" + expression;
    }
    std::vector<std::string> args = {"-f", "lavfi", "-i",
                                     "aevalsrc=" + channelExpressions + ":s=" +
                                         std::to_string(rate) + ":d=" + std::to_string(seconds)};
    // ffmpeg applies options to the next file named, so the codec arguments go between the input
    // and the output path.
    args.insert(args.end(), codecArgs.begin(), codecArgs.end());
    args.push_back(path);
    ffmpeg(args);
}

std::vector<float> readFloats(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Bytes that don't fill a float are dropped: 10 bytes give 2 samples.
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
}

int64_t largestOpenFileIn(const std::string& folder) {
    int64_t largest = -1;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        struct stat info {};
        // The slash keeps "/tmp/a" from matching "/tmp/ab". stat goes through the descriptor's
        // entry, not the target's name, so it reaches a file that has been unlinked.
        if (!error && target.rfind(folder + "/", 0) == 0 &&
            ::stat(entry.path().c_str(), &info) == 0) {
            largest = std::max<int64_t>(largest, info.st_size);
        }
    }
    return largest;
}

}  // namespace rz::test
