// rehearza-play --analyse from the command line: a click track in 3/4 gives its tempo, meter,
// beats and bars one item a line, and a file that does not open gives a message and status 1.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/beat_fixtures.h"
#include "support/media_fixtures.h"

namespace {

const std::string kPlayTool = std::string(REHEARZA_BINARY_DIR) + "/tools/rehearza-play";

TEST(PlayToolAnalyse, PrintsTempoMeterBeatsAndBars) {
    rz::test::TempDir dir;
    const std::string file = dir.file("waltz.wav");
    const rz::test::KnownBeats known = rz::test::makeClickTrack(file, {{120, 3, 8}});
    const rz::test::ToolResult result = rz::test::runTool({kPlayTool, "--analyse", file});
    ASSERT_EQ(result.exitCode, 0) << result.output;

    std::istringstream lines(result.output);
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    ASSERT_EQ(line.rfind("tempo: ", 0), 0U) << result.output;
    EXPECT_NEAR(std::stod(line.substr(7)), 120.0, 1.0);
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(line, "meter: 3/4");
    std::vector<double> beats;
    std::vector<double> bars;
    // The key, chord and tuning lines follow the grid's.
    while (std::getline(lines, line) && line.rfind("key: ", 0) != 0 &&
           line.rfind("chord: ", 0) != 0 && line.rfind("tuning: ", 0) != 0) {
        if (line.rfind("beat: ", 0) == 0) {
            beats.push_back(std::stod(line.substr(6)));
        } else {
            ASSERT_EQ(line.rfind("bar: ", 0), 0U) << line;
            bars.push_back(std::stod(line.substr(5)));
            // A bar follows the beat that starts it.
            ASSERT_FALSE(beats.empty());
            EXPECT_EQ(bars.back(), beats.back());
        }
    }
    // Every beat within 50 ms (the tracker may miss one at either end), every bar on an accent.
    EXPECT_GE(rz::test::matchBeats(known.beats, beats, 0.05).matched,
              static_cast<int>(known.beats.size()) - 2);
    ASSERT_FALSE(bars.empty());
    const rz::test::BeatMatch onAccents = rz::test::matchBeats(bars, known.bars, 0.05);
    EXPECT_GE(onAccents.matched, onAccents.expected - 1);
}

TEST(PlayToolAnalyse, RefusesWhatDoesNotOpen) {
    rz::test::TempDir dir;
    const std::string garbage = dir.file("noise.m4a");
    std::ofstream(garbage) << std::string(4096, 'x');
    for (const std::string& path : {dir.file("missing.wav"), garbage}) {
        const rz::test::ToolResult result = rz::test::runTool({kPlayTool, "--analyse", path});
        EXPECT_EQ(result.exitCode, 1) << result.output;
        EXPECT_NE(result.output.find("rehearza-play: cannot analyse " + path + ": "),
                  std::string::npos)
            << result.output;
        EXPECT_EQ(result.output.find("tempo:"), std::string::npos) << result.output;
    }
}

}  // namespace
