// The tools' argument checks: each refusal is one line first on standard error, naming the
// value or the file, with the exit status that says what went wrong (2 the arguments, 1 the
// work), and nothing played, written or recorded.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/media_fixtures.h"

namespace {

std::string tool(const char* name) {
    return std::string(REHEARZA_BINARY_DIR) + "/tools/" + name;
}

std::string firstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

TEST(ToolArguments, EachRefusalSaysWhatAndWhyInItsFirstLine) {
    rz::test::TempDir dir;
    const std::string tone = dir.file("tone.wav");
    rz::test::makeTone(tone, 440, 0.5);
    const std::string missing = dir.file("missing.wav");
    const std::string out = dir.file("out.m4a");
    const struct {
        std::vector<std::string> argv;
        int exitCode;
        std::string firstLine;
    } cases[] = {
        // The player plays 0.35x to 2.5x either way and an octave up or down: nothing else.
        {{tool("rehearza-play"), tone, "--rate", "9"}, 2, "rehearza-play: bad value for --rate: 9"},
        {{tool("rehearza-play"), tone, "--rate", "100"},
         2,
         "rehearza-play: bad value for --rate: 100"},
        {{tool("rehearza-play"), tone, "--rate", "0"}, 2, "rehearza-play: bad value for --rate: 0"},
        {{tool("rehearza-play"), tone, "--rate", "-3"},
         2,
         "rehearza-play: bad value for --rate: -3"},
        {{tool("rehearza-play"), tone, "--cents", "2400"},
         2,
         "rehearza-play: bad value for --cents: 2400"},
        {{tool("rehearza-play"), "-V"}, 2, "rehearza-play: unknown option -V"},
        {{tool("rehearza-play"), missing},
         1,
         "rehearza-play: cannot open " + missing + ": The file does not exist."},
        {{tool("rehearza-render"), missing, out},
         1,
         "rehearza-render: cannot render " + missing + " into " + out +
             ": The file does not exist."},
        {{tool("rehearza-render"), tone, out, "--speed", "0"},
         2,
         "rehearza-render: bad option or value: --speed 0"},
        // The part heard: a place in the field, a width, frequencies a file can carry, a band
        // whose low edge is below its high one, the channel choices by name, one pan mode.
        {{tool("rehearza-play"), tone, "--remove-pan", "2"},
         2,
         "rehearza-play: bad value for --remove-pan: 2"},
        {{tool("rehearza-play"), tone, "--channels", "side"},
         2,
         "rehearza-play: bad value for --channels: side"},
        {{tool("rehearza-play"), tone, "--remove-pan", "0", "--keep-pan", "0.5"},
         2,
         "rehearza-play: --remove-pan and --keep-pan cannot both be given"},
        {{tool("rehearza-render"), tone, out, "--pan-width", "1.5"},
         2,
         "rehearza-render: bad value for --pan-width: 1.5"},
        {{tool("rehearza-render"), tone, out, "--keep-below", "-5"},
         2,
         "rehearza-render: bad value for --keep-below: -5"},
        {{tool("rehearza-render"), tone, out, "--band", "500:100"},
         2,
         "rehearza-render: bad value for --band: 500:100"},
        {{tool("rehearza-render"), tone, out, "--band", "30000:0"},
         2,
         "rehearza-render: bad value for --band: 30000:0"},
        {{tool("rehearza-record"), dir.file("take.mov"), "--seconds", "-1"},
         2,
         "rehearza-record: bad value for --seconds: -1 (0 < N <= 86400)"},
        {{tool("rehearza-record"), dir.file("take.mov")},
         2,
         "rehearza-record: a file and --seconds N are needed"},
    };
    for (const auto& c : cases) {
        std::string call;
        for (const std::string& argument : c.argv) {
            call += argument + " ";
        }
        SCOPED_TRACE(call);
        const rz::test::ToolResult result = rz::test::runTool(c.argv);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.output;
        EXPECT_EQ(firstLine(result.output), c.firstLine) << result.output;
    }
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_FALSE(std::filesystem::exists(dir.file("take.mov")));
}

}  // namespace
