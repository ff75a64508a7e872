// rehearza-play --info from the command line: what a real file says about itself, and a clear
// refusal of a file that is not there or is not media.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/media_fixtures.h"

namespace {

// Each test builds an input in its own temporary folder, runs the built tool on it as a command,
// then checks the exit status and searches the output text. The searches are for substrings, so
// lines added elsewhere in the output don't break a test.
const std::string kPlayTool = std::string(REHEARZA_BINARY_DIR) + "/tools/rehearza-play";

TEST(PlayToolInfo, PrintsTheMoviesAttributesItemsTracksAndLength) {
    rz::test::TempDir dir;
    const std::string file = dir.file("tone.m4a");
    // The sine source is mono at 44100 Hz by default, so -ac 2 is what makes the track Stereo,
    // while the rate gives the expected time scale and 44.100 kHz.
    rz::test::ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:duration=2", "-ac", "2", "-c:a",
                      "aac", "-metadata", "title=Étude", "-metadata", "artist=Someone", "-metadata",
                      "copyright=2026 Someone", file});
    const rz::test::ToolResult result = rz::test::runTool({kPlayTool, "--info", file});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    // An entry ending in a newline fixes the end of its line, while one without leaves it open:
    // "length: 2.0" accepts 2.04 but not 2.1.
    for (const char* line : {
             "time scale: 44100\n",
             "display name: \"Étude\"\n",
             "has video: no\n",
             "copyright: \"2026 Someone\"\n",
             "key \"©nam\"  key space itsk  value \"Étude\"\n",
             "key \"©ART\"  key space itsk  value \"Someone\"\n",
             "tracks: 1\n  track 1: AAC, Stereo, 44.100 kHz",
             // AAC's priming and padding make the track a little longer than what was encoded.
             "length: 2.0",
         }) {
        EXPECT_NE(result.output.find(line), std::string::npos) << line << " in\n" << result.output;
    }
    EXPECT_NE(result.output.find("data size: "), std::string::npos) << result.output;
}

TEST(PlayToolInfo, RefusesWhatDoesNotOpen) {
    rz::test::TempDir dir;
    const std::string garbage = dir.file("noise.m4a");
    // The stream is a temporary, closed at the end of this statement, so all 4096 bytes are in the
    // file before the tool reads it.
    std::ofstream(garbage) << std::string(4096, 'x');
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {
        {dir.file("missing.m4a"), "does not exist"},
        {garbage, "cannot open"},
    };
    for (const auto& c : cases) {
        const rz::test::ToolResult result = rz::test::runTool({kPlayTool, "--info", c.path});
        EXPECT_EQ(result.exitCode, 1) << result.output;
        EXPECT_NE(result.output.find("rehearza-play: cannot open " + c.path + ": "),
                  std::string::npos)
            << result.output;
        EXPECT_NE(result.output.find(c.reason), std::string::npos) << result.output;
        // A refusal must come before any part of the report is printed.
        EXPECT_EQ(result.output.find("time scale"), std::string::npos) << result.output;
    }
}

}  // namespace
