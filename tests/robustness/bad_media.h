#pragma once

// Bad media for a test, made in its own folder from real files that ffmpeg encodes: empty files,
// files cut short, noise, real files under the wrong name, things that are not files, a tag
// larger than any probe reads, and a picture size that no decoder should try.

#include <string>
#include <vector>

#include "support/media_fixtures.h"

namespace rz::test {

struct BadInput {
    enum class Opens { kNever, kAlways, kMaybe };

    std::string path;  // its file name says what it is
    Opens opens = Opens::kNever;
    // What a movie of it holds: seconds of sound (or of picture, without sound), a picture,
    // and the artist named in its tags when that is not empty.
    double minSeconds = 0;
    double maxSeconds = 0;
    bool hasVideo = false;
    std::string artist = {};
    std::string logged = {};  // a reason the log gives, when it matters which
};

// Every bad input, made in `dir`.
std::vector<BadInput> makeBadMedia(const TempDir& dir);

// A 32-bit float WAV of a 440 Hz tone at a quarter of full scale, stereo at 44.1 kHz, whose left
// channel holds `bad` (a NaN, an infinity, 1e30) in place of the sample at `badSecond`.
void writePoisonedWav(const std::string& path, double seconds, double badSecond, float bad);

std::string readBytes(const std::string& path);
void writeBytes(const std::string& path, const std::string& bytes);

}  // namespace rz::test
