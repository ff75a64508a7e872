#include <gtest/gtest.h>

#include <filesystem>

#include "support/media_fixtures.h"

namespace {

// The fixture makers themselves: a tool that hangs is killed at its deadline, and a tone lands
// on disk with the asked length.
TEST(FixtureTools, RunToolReportsExitAndKillsAtTheDeadline) {
    EXPECT_EQ(rz::test::runTool({"true"}).exitCode, 0);
    EXPECT_EQ(rz::test::runTool({"false"}).exitCode, 1);
    const auto hung = rz::test::runTool({"sleep", "30"}, std::chrono::milliseconds(200));
    EXPECT_EQ(hung.exitCode, -1);
    EXPECT_EQ(rz::test::runTool({"no-such-program-here"}).exitCode, -1);
}

TEST(FixtureTools, MakesAToneOfTheAskedLength) {
    rz::test::TempDir dir;
    const std::string wav = dir.file("tone.wav");
    rz::test::makeTone(wav, 440, 0.5, 8000, 1, 0.5, {"-c:a", "pcm_s16le", "-fflags", "+bitexact"});
    // 44-byte header, 4000 frames of one 16-bit sample
    EXPECT_EQ(std::filesystem::file_size(wav), 44u + 8000u);
}

}  // namespace
