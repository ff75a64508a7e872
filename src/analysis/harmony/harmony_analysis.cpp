/*
 * Runs the harmony detectors in the order their inputs require: the tuning comes first because the
 * chroma frames are built against it, then key and chords are both read from those same frames.
 * The result is a plain value, so it can be moved to another pitch without analysing the sound
 * again, or turned into lines of text.
 */
#include "analysis/harmony/harmony_analysis.h"

#include <cmath>
#include <cstdio>

#include "analysis/harmony/chroma_frames.h"
#include "analysis/harmony/key_detector.h"
#include "analysis/harmony/tuning_estimate.h"

namespace rz::harmony {

HarmonyAnalysis analyseHarmony(const std::vector<float>& mono, int sampleRate,
                               const std::vector<double>& segmentStarts) {
    HarmonyAnalysis result;
    result.tuningCents = estimateTuningCents(mono, sampleRate);
    const double tuning = result.tuningCents.value_or(0.0);
    const ChromaFrames frames(mono, sampleRate, tuning);
    result.key = detectKey(frames);
    result.chords = detectChords(frames, segmentStarts);
    return result;
}

HarmonyAnalysis shiftedBy(const HarmonyAnalysis& analysis, double cents) {
    const double heard = analysis.tuningCents.value_or(0.0) + cents;
    const int semitones = int(std::lround(heard / 100.0));
    HarmonyAnalysis shifted = analysis;
    // Without a known tuning the notes still move by the rounded shift, but what is left over
    // stays unknown.
    if (analysis.tuningCents) {
        shifted.tuningCents = heard - 100.0 * semitones;
    }
    // The second remainder brings downward moves back into 0..11: C down one semitone gives -1,
    // then 11, which is B.
    const auto up = [semitones](int pitchClass) {
        return ((pitchClass + semitones) % 12 + 12) % 12;
    };
    if (shifted.key) {
        shifted.key->tonic = up(shifted.key->tonic);
    }
    for (TimedChord& c : shifted.chords) {
        if (!c.chord.none) {
            c.chord.root = up(c.chord.root);
        }
    }
    return shifted;
}

std::vector<std::string> analysisLines(const HarmonyAnalysis& analysis) {
    std::vector<std::string> lines;
    // With no key found, chords are spelled as in C major, the default Key.
    const Key key = analysis.key.value_or(Key{});
    if (analysis.key) {
        lines.push_back("key: " + keyName(key));
    }
    char time[32];
    for (const TimedChord& c : chordChanges(analysis.chords)) {
        std::snprintf(time, sizeof time, "%.3f", c.start);
        lines.push_back("chord: " + std::string(time) + " " + chordName(c.chord, key));
    }
    if (analysis.tuningCents) {
        std::snprintf(time, sizeof time, "%+d", int(std::lround(*analysis.tuningCents)));
        lines.push_back("tuning: " + std::string(time));
    }
    return lines;
}

}  // namespace rz::harmony
