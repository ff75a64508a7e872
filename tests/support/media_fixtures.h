#pragma once

// Fixture media for tests, made at run time by the real encoders (the ffmpeg and sox command
// lines) in a temporary folder of the test's own.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace rz::test {

// A fresh folder under $TMPDIR (or /tmp), removed with everything in it when destroyed.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Moves the modification time of a file (of a link itself, not what it points to) `seconds`
// into the past, as if it had been left there that long ago.
void makeOlder(const std::string& path, int seconds);

struct ToolResult {
    int exitCode = -1;   // -1 when it could not start or was killed at the deadline
    std::string output;  // standard output and standard error together
};

// Runs a program with arguments (no shell), waiting at most `timeout`. The default only catches
// a tool that hangs: encoding a fixture on a loaded machine can take minutes, and the suite's own
// per-test limit (600 s) is the one that should speak for slowness.
ToolResult runTool(const std::vector<std::string>& argv,
                   std::chrono::milliseconds timeout = std::chrono::seconds(480));

// ffmpeg -hide_banner -loglevel error -y ARGS... ; fails the current test on a non-zero exit.
void ffmpeg(const std::vector<std::string>& args);

// A sine tone made by ffmpeg: `seconds` long at `hz`, `rate` samples a second, `channels`
// channels, amplitude `amplitude` of full scale, into `path` (the name's extension picks the
// container and ffmpeg's default codec for it unless `codecArgs` say otherwise).
void makeTone(const std::string& path, double hz, double seconds, int rate = 44100,
              int channels = 2, double amplitude = 0.5,
              const std::vector<std::string>& codecArgs = {});

// The size of the largest file this process has open in `folder`, named or not (an unlinked
// spill file too); -1 when it has none open there.
int64_t largestOpenFileIn(const std::string& folder);

// Reads a file of raw little-endian 32-bit floats (as SDL's disk audio driver writes them).
std::vector<float> readFloats(const std::string& path);

}  // namespace rz::test
