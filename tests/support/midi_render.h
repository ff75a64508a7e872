#pragma once

// Sound with real instrument timbres for the analysis tests: a small Standard MIDI File written
// here, rendered by fluidsynth with Debian's General MIDI sound font, and read back as mono
// float samples, optionally pitch-shifted by the rubberband command line first.

#include <string>
#include <vector>

#include "support/media_fixtures.h"

namespace rz::test {

struct MidiNote {
    double start = 0.0;   // seconds
    double length = 0.0;  // seconds
    int key = 60;         // MIDI note number, 60 = middle C
    int velocity = 90;
    int channel = 0;
};

struct MidiProgram {
    int channel = 0;
    int program = 0;  // General MIDI program, 0 = acoustic grand piano
};

// A format-0 file at 120 beats a minute, 960 ticks a second, so that note times are exact.
void writeMidiFile(const std::string& path, const std::vector<MidiNote>& notes,
                   const std::vector<MidiProgram>& programs);

// The notes rendered at `sampleRate` and mixed to mono; with `cents` not 0, shifted in pitch
// (not in time) by that much. Fails the current test when a tool fails.
std::vector<float> renderMidi(const TempDir& dir, const std::vector<MidiNote>& notes,
                              const std::vector<MidiProgram>& programs, int sampleRate = 44100,
                              double cents = 0.0);

}  // namespace rz::test
