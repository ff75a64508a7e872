#pragma once

// Everything the harmony analysis tells of a track, from its decoded mono sound and its beat or
// bar grid: the tuning first, then the key and the chords on notes tuned so. Any thread (the
// analysis worker's): pure, and about 0.1 s of one core a minute of sound at 44.1 kHz.

#include <optional>
#include <string>
#include <vector>

#include "analysis/harmony/chord_detector.h"
#include "analysis/harmony/harmony_names.h"

namespace rz::harmony {

struct HarmonyAnalysis {
    std::optional<Key> key;             // none for silence or a sound too short
    std::vector<TimedChord> chords;     // one a segment, in the key's spelling when named
    std::optional<double> tuningCents;  // -50..+50 off A = 440 Hz; none without steady notes
};

// `segmentStarts`: the times in seconds where each beat or bar begins (the beat tracker's grid),
// rising; each chord runs to the next start, the last to the end of the sound.
HarmonyAnalysis analyseHarmony(const std::vector<float>& mono, int sampleRate,
                               const std::vector<double>& segmentStarts);

// The same as heard under a pitch shift of `cents`: the notes move by the semitones nearest the
// shift plus the tuning, and the tuning keeps what is left (a track at +17 shifted +100 is a
// semitone up at +17; shifted +40, it is a semitone up at -43).
HarmonyAnalysis shiftedBy(const HarmonyAnalysis& analysis, double cents);

// The lines a script reads: "key: E minor", one "chord: 12.480 Am" a change ("N" for none), and
// "tuning: +17"; the key and tuning lines left out when they are unknown.
std::vector<std::string> analysisLines(const HarmonyAnalysis& analysis);

}  // namespace rz::harmony
