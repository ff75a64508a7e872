#pragma once

// One chord for each given stretch of a sound (a beat or a bar of its grid): the chroma summed
// over the stretch, matched against the templates of the chord qualities on all twelve roots.
// Any thread: pure functions.

#include <vector>

#include "analysis/harmony/chroma_frames.h"
#include "analysis/harmony/harmony_names.h"

namespace rz::harmony {

struct TimedChord {
    double start = 0.0;  // seconds
    Chord chord;
};

// The chord of each stretch [starts[i], starts[i + 1]), the last running to the end of the
// frames. `starts` must rise; a start that does not is dropped. No chord ("N") where most of
// the stretch is silent against the loudest moment, or where its chroma is even (noise).
std::vector<TimedChord> detectChords(const ChromaFrames& frames, const std::vector<double>& starts);

// The best chord for a chroma (twelve energies, C up to B); none when it is even or silent.
Chord matchChord(const Chroma& chroma);

// Only the stretches where the chord changes (the first always), for a list of changes.
std::vector<TimedChord> chordChanges(const std::vector<TimedChord>& chords);

}  // namespace rz::harmony
