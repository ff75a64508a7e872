// FFmpeg's log through the system log: what FFmpeg logs on its own threads reaches standard
// error as whole lines of the system log when it is an error, and not at all when it is chatter.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <string>
#include <thread>

extern "C" {
#include <libavutil/log.h>
}

#include "media/common/ffmpeg_log.h"
#include "support/standard_error_capture.h"

namespace {

// Everything written to standard error while `body` runs.
template <typename Body>
std::string standardErrorOf(Body body) {
    rz::test::StandardErrorCapture capture;
    body();
    return capture.text();
}

TEST(FfmpegLogTest, ErrorsBecomeSystemLogLinesAndChatterIsDropped) {
    rz::media::routeFfmpegLog();
    const std::string written = standardErrorOf([] {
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
    // Built up, not "[" + ... : GCC 12 warns falsely of an overlapping copy on that form.
    std::string pid = "[";
    pid += std::to_string(::getpid());
    pid += "] ";
    EXPECT_EQ(written.find("Qavg"), std::string::npos) << written;
    EXPECT_EQ(written.find("warning"), std::string::npos) << written;
    const size_t encoding = written.find(pid + "FFmpeg: Error while encoding 7\n");
    EXPECT_NE(encoding, std::string::npos) << written;
    EXPECT_NE(written.find(pid + "FFmpeg: out of memory\n", encoding), std::string::npos)
        << written;
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 2) << written;
}

}  // namespace
