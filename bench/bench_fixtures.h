#pragma once

// The media the benchmarks play and decode, made once with ffmpeg in a folder they share and
// reused by later runs (and by the other benchmark programs).

#include <string>
#include <vector>

namespace rz::bench {

// The folder of the fixtures, made when missing.
const std::string& fixtureDir();
// The path of a fixture in it.
std::string fixture(const std::string& name);

// Makes `name` with ffmpeg given `args` (the inputs and codecs; the output is added), unless it
// exists. False, and a line on standard error, when ffmpeg fails.
bool makeOnce(const std::string& name, const std::vector<std::string>& args);

// Real music: the 3.5-minute piece of a Debian package (fb-music-high, sampled instruments
// rendered by ffmpeg's tracker decoder), repeated to `seconds`, stereo 44.1 kHz; an mp3 at
// 192 kb/s or, by the name's extension, a WAV file.
bool makeMusic(const std::string& name, int seconds);
// The piece itself, for the messages of the rows that play it.
extern const char* const kMusicSource;

}  // namespace rz::bench
