#pragma once

// Another process holding the write lock of an SQLite file, as a backup tool, a sync client or a
// `sqlite3` shell left open does: the sqlite3 shell in an exclusive transaction, until
// release() or the object's end.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace rz::test {

class SqliteLock {
public:
    explicit SqliteLock(const std::string& database) : flag_(database + ".lock-held") {
        ::unlink(flag_.c_str());
        // The shell stops at the first error, so the flag tells that the lock is held.
        pipe_ = ::popen(("exec sqlite3 -bail '" + database + "' >/dev/null 2>&1").c_str(), "w");
        if (pipe_ == nullptr) {
            return;
        }
        std::fprintf(pipe_, "BEGIN EXCLUSIVE;\n.shell touch '%s'\n", flag_.c_str());
        std::fflush(pipe_);
        constexpr auto kDeadline = std::chrono::seconds(20);
        const auto until = std::chrono::steady_clock::now() + kDeadline;
        while (!(held_ = ::access(flag_.c_str(), F_OK) == 0) &&
               std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~SqliteLock() { release(); }
    SqliteLock(const SqliteLock&) = delete;
    SqliteLock& operator=(const SqliteLock&) = delete;

    bool held() const { return held_; }
    // Commits nothing of its own and ends the shell.
    void release() {
        if (pipe_ != nullptr) {
            std::fputs("ROLLBACK;\n.quit\n", pipe_);
            ::pclose(pipe_);
            pipe_ = nullptr;
        }
        ::unlink(flag_.c_str());
        held_ = false;
    }

private:
    std::string flag_;
    FILE* pipe_ = nullptr;
    bool held_ = false;
};

}  // namespace rz::test
