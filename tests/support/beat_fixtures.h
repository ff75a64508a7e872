#pragma once

// Music with a known beat, made in the test: metronome click tracks by sox, and a drums and
// chords mix that fluidsynth plays from a MIDI file written here, with the General MIDI
// instruments of Debian's sound font.

#include <string>
#include <vector>

namespace rz::test {

struct KnownBeats {
    std::vector<double> beats;  // seconds
    std::vector<double> bars;   // the downbeats among them
};

// A click a beat, the first of each bar higher and louder, from `lead` seconds of silence on,
// `bars` bars of each (bpm, beats a bar) section in turn, as 16-bit mono WAV at 44.1 kHz.
struct ClickSection {
    double bpm = 120.0;
    int beatsPerBar = 4;
    int bars = 8;
};
KnownBeats makeClickTrack(const std::string& path, const std::vector<ClickSection>& sections,
                          double lead = 0.5);

// Bass drum on 1 and 3, snare on 2 and 4, closed hi-hat on the eighths, and a piano chord at
// each bar, in 4/4 at `bpm`, rendered to WAV by fluidsynth through a MIDI file beside `path`.
KnownBeats makeDrumsAndChords(const std::string& path, double bpm, int bars);

// The General MIDI sound font the mix is rendered with.
inline constexpr const char* kSoundFont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";

// The found times nearest each known one: how many lie within `tolerance`, and the median of
// their distances.
struct BeatMatch {
    int matched = 0;
    int expected = 0;
    double medianError = 0.0;  // seconds, over the matched ones
};
BeatMatch matchBeats(const std::vector<double>& expected, const std::vector<double>& found,
                     double tolerance);

}  // namespace rz::test
