#pragma once

// Standard error, where the system log goes, sent to a file that a test can read at any moment.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <QString>

namespace rz::test {

// Standard error sent to a file for as long as this lives, so that the system log can be read.
class StandardErrorCapture {
public:
    StandardErrorCapture() {
        char path[] = "/tmp/rehearza-log-XXXXXX";
        file_ = ::mkstemp(path);
        path_ = path;
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        ::dup2(file_, STDERR_FILENO);
    }
    ~StandardErrorCapture() {
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        ::close(file_);
        // Shown on failure, and whatever else was written (a sanitizer report) is not lost.
        std::fputs(text().c_str(), stderr);
        ::unlink(path_.c_str());
    }
    StandardErrorCapture(const StandardErrorCapture&) = delete;
    StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

    std::string text() const {
        std::ifstream in(path_);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    QString log() const { return QString::fromStdString(text()); }
    int count(const QString& line) const { return log().count(line); }

private:
    int file_ = -1;
    int saved_ = -1;
    std::string path_;
};

}  // namespace rz::test
