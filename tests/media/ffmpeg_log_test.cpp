// FFmpeg's log through the system log: what FFmpeg logs on its own threads reaches standard
// error as whole lines of the system log when it is an error, and not at all when it is chatter.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

extern "C" {
#include <libavutil/log.h>
}

#include "media/ffmpeg_log.h"
#include "support/media_fixtures.h"

namespace {

// Everything written to standard error while `body` runs.
template <typename Body>
std::string standardErrorOf(const rz::test::TempDir& dir, Body body) {
    const std::string path = dir.file("stderr.txt");
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(file, STDERR_FILENO);
    body();
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    ::close(file);
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(FfmpegLogTest, ErrorsBecomeSystemLogLinesAndChatterIsDropped) {
    rz::test::TempDir dir;
    rz::media::routeFfmpegLog();
    const std::string written = standardErrorOf(dir, [] {
        // As an encoder's thread logs: its statistics, and an error given in two calls.
        std::thread ffmpegThread([] {
            av_log(nullptr, AV_LOG_INFO, "Qavg: %.3f\n", 1234.5);
            av_log(nullptr, AV_LOG_WARNING, "a warning\n");
            av_log(nullptr, AV_LOG_ERROR, "Error while ");
            av_log(nullptr, AV_LOG_ERROR, "encoding %d\n", 7);
        });
        ffmpegThread.join();
        rz::media::routeFfmpegLog();  // a second call changes nothing
        av_log(nullptr, AV_LOG_FATAL, "out of memory\n");
    });
    const std::string pid = "[" + std::to_string(::getpid()) + "] ";
    EXPECT_EQ(written.find("Qavg"), std::string::npos) << written;
    EXPECT_EQ(written.find("warning"), std::string::npos) << written;
    const size_t encoding = written.find(pid + "FFmpeg: Error while encoding 7\n");
    EXPECT_NE(encoding, std::string::npos) << written;
    EXPECT_NE(written.find(pid + "FFmpeg: out of memory\n", encoding), std::string::npos)
        << written;
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 2) << written;
}

}  // namespace
