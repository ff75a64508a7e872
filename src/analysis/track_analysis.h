#pragma once

// All that a track's sound tells at its load, from one decoding of its file: the beats and bars,
// then the tuning, the key and a chord for each beat and for each bar. Any thread but the audio
// thread; blocks until done or cancelled.

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "analysis/beat_analysis.h"
#include "analysis/harmony/harmony_analysis.h"

namespace rz::analysis {

struct TrackAnalysis {
    BeatAnalysis beats;
    // The chords are those of each beat; `barChords` those of each bar (empty when the grid
    // has no bar).
    harmony::HarmonyAnalysis harmony;
    std::vector<harmony::TimedChord> barChords;
};

// `progress` (from 0 to 1, on the calling thread) and `cancel` may be empty.
TrackAnalysis analyseTrack(const std::string& path, const std::function<void(double)>& progress,
                           const std::atomic<bool>* cancel);

}  // namespace rz::analysis
