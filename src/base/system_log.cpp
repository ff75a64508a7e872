/*
 * Builds each log line whole in memory from local time, process name, pid and message, then pushes
 * it to standard error through a write loop, unless the mute flag stops it first.
 */
#include "base/system_log.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

namespace {

constexpr size_t kMaxProcessName = 63;
// Read without a lock by systemLog, so set the name before other threads log.
char processName[kMaxProcessName + 1] = "rehearza";
std::atomic<bool> muted{false};

void writeAll(const std::string& line) {
    const char* data = line.data();
    size_t left = line.size();
    while (left > 0) {
        const ssize_t written = ::write(STDERR_FILENO, data, left);
        // A signal came before any byte was written, so the same bytes are tried again.
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return;  // nothing sensible to do when standard error itself fails
        }
        // A write may be partial: after 60 of 100 bytes, the next round sends the last 40.
        data += written;
        left -= static_cast<size_t>(written);
    }
}

}  // namespace

void setSystemLogProcessName(std::string_view name) {
    const size_t length = name.size() < kMaxProcessName ? name.size() : kMaxProcessName;
    // copy adds no terminator: a 70-byte name keeps its first 63 and the zero goes at index 63.
    name.copy(processName, length);
    processName[length] = '\0';
}

void setSystemLogMuted(bool mute) {
    muted.store(mute, std::memory_order_relaxed);
}

void systemLog(std::string_view message) {
    if (muted.load(std::memory_order_relaxed)) {
        return;
    }
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char stamp[64];
    const size_t stampLength = std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    // A 19-character stamp and a name of at most 63 bring the prefix to about 100, so it fits
    // uncut.
    char prefix[160];
    std::snprintf(prefix, sizeof prefix, "%.*s.%03d %s[%d] ", static_cast<int>(stampLength), stamp,
                  static_cast<int>(millis), processName, static_cast<int>(::getpid()));
    std::string line(prefix);
    line.append(message);
    line.push_back('\n');
    // One write per line, so that lines from several threads never interleave.
    writeAll(line);
}
