// rehearza-render from the command line: a written file on success, and on any error a message
// and a non-zero exit with nothing written.

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>

#include "support/media_fixtures.h"
#include "support/sound_analysis.h"

extern char** environ;

namespace {

const std::string kRenderTool = std::string(REHEARZA_BINARY_DIR) + "/tools/rehearza-render";

TEST(RenderTool, WritesTheFileAndRefusesBadInput) {
    rz::test::TempDir dir;
    const std::string source = dir.file("tone.wav");
    rz::test::makeTone(source, 440, 1.0);

    const std::string out = dir.file("slow.m4a");
    const rz::test::ToolResult written =
        rz::test::runTool({kRenderTool, source, out, "--speed", "0.5", "--cents", "1200"});
    ASSERT_EQ(written.exitCode, 0) << written.output;
    // Off a terminal a write says nothing: no progress bar, and none of the encoder's chatter.
    EXPECT_EQ(written.output, "");
    const std::string raw = dir.file("decoded.raw");
    rz::test::ffmpeg({"-i", out, "-ac", "2", "-ar", "44100", "-f", "f32le", raw});
    const rz::test::StereoSound sound = rz::test::readDiskAudio(raw, 44100);
    EXPECT_NEAR(sound.seconds(), 2.0, 0.06);  // AAC's priming and padding
    EXPECT_NEAR(
        rz::test::centsBetween(880, rz::test::frequencyHz(sound.slice(0, 22050, 44100), 44100)),
        0.0, 1.0);

    // A device or a pipe under the output's name is not a file to replace.
    const std::string pipe = dir.file("pipe.mov");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const struct {
        std::vector<std::string> arguments;
        int exitCode;
        const char* message;
    } refusals[] = {
        {{source, dir.file("a.xyz")}, 1, "cannot be written as a \".xyz\" file"},
        {{source, dir.file("a.mov"), "--speed", "0"}, 2, "bad option or value"},
        {{source, dir.file("a.mov"), "--cents", "loud"}, 2, "bad option or value"},
        {{source}, 2, "an input and an output file are needed"},
        {{dir.file("missing.wav"), dir.file("a.mov")}, 1, "rehearza-render: "},
        {{source, dir.file("no/such/folder/a.mov")}, 1, "does not exist"},
        {{source, pipe}, 1, "is not a regular file, so the movie cannot replace it"},
    };
    for (const auto& refusal : refusals) {
        std::vector<std::string> argv = {kRenderTool};
        argv.insert(argv.end(), refusal.arguments.begin(), refusal.arguments.end());
        const rz::test::ToolResult result = rz::test::runTool(argv);
        EXPECT_EQ(result.exitCode, refusal.exitCode) << result.output;
        EXPECT_NE(result.output.find(refusal.message), std::string::npos) << result.output;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("a.xyz")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("a.mov")));
    EXPECT_TRUE(std::filesystem::is_fifo(pipe));
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        EXPECT_NE(entry.path().filename().string()[0], '.') << "a temporary was left behind";
    }
}

// The hidden files of `folder`: what a render writes before its movie takes its name.
std::vector<std::string> hiddenFiles(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string()[0] == '.') {
            names.push_back(entry.path().filename().string());
        }
    }
    return names;
}

TEST(RenderTool, WritesThePartAsked) {
    // A centre 440 Hz and a hard-left 660 Hz: the centre removed and a low-pass at 150 Hz leave
    // nothing; the centre removed alone leaves the side tone.
    rz::test::TempDir dir;
    const std::string source = dir.file("two.wav");
    rz::test::ffmpeg({"-f", "lavfi", "-i",
                      "aevalsrc=0.2*sin(2*PI*440*t)+0.2*sin(2*PI*660*t)|0.2*sin(2*PI*440*t):"
                      "s=44100:d=1.5",
                      source});
    const struct {
        std::vector<std::string> options;
        double centreDb, sideDb;  // what is left of each against the file
    } cases[] = {
        {{"--remove-pan", "0"}, -200, 0},
        {{"--remove-pan", "0", "--band", "0:150"}, -200, -200},
        {{"--keep-pan", "0", "--channels", "left"}, 0, -200},
    };
    for (const auto& c : cases) {
        std::vector<std::string> argv = {kRenderTool, source, dir.file("out.wav")};
        argv.insert(argv.end(), c.options.begin(), c.options.end());
        const rz::test::ToolResult result = rz::test::runTool(argv);
        ASSERT_EQ(result.exitCode, 0) << result.output;
        rz::test::ffmpeg({"-i", dir.file("out.wav"), "-f", "f32le", dir.file("out.raw")});
        const rz::test::StereoSound sound = rz::test::readDiskAudio(dir.file("out.raw"), 44100);
        const std::vector<float> left = sound.slice(0, 22050, 44100);
        const double centre = rz::test::toneDb(left, 44100, 440) - 20 * std::log10(0.2);
        const double side = rz::test::toneDb(left, 44100, 660) - 20 * std::log10(0.2);
        // Gone is at least 40 dB down; kept is within 1 dB.
        EXPECT_TRUE(c.centreDb == 0 ? std::fabs(centre) < 1 : centre < -40) << centre;
        EXPECT_TRUE(c.sideDb == 0 ? std::fabs(side) < 1 : side < -40) << side;
    }
}

TEST(RenderTool, AStopSignalLeavesNoTemporary) {
    rz::test::TempDir dir;
    const std::string source = dir.file("tone.wav");
    // Slowed to a quarter, long enough to be half-way when each signal comes.
    rz::test::makeTone(source, 440, 120.0);
    const std::string out = dir.file("slow.m4a");
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        std::vector<std::string> arguments = {kRenderTool, source, out, "--speed", "0.25"};
        std::vector<char*> argv;
        for (std::string& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        pid_t render = -1;
        ASSERT_EQ(posix_spawn(&render, argv[0], nullptr, nullptr, argv.data(), environ), 0);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (hiddenFiles(dir.path()).empty() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_FALSE(hiddenFiles(dir.path()).empty()) << "no temporary was made";
        ASSERT_EQ(::kill(render, signal), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(render, &status, 0), render);
        // Ended by the signal, as its sender expects, with nothing left behind.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        EXPECT_EQ(hiddenFiles(dir.path()), std::vector<std::string>{});
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

}  // namespace
