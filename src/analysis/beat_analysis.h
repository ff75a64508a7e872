#pragma once

// A track's beats and bars from its file: the sound decoded again to mono at the tracker's rate
// and tracked as it comes. Any thread but the audio thread; blocks until done or cancelled.

#include <atomic>
#include <functional>
#include <string>

#include "analysis/beat_grid.h"

namespace rz::analysis {

struct BeatAnalysis {
    BeatGrid grid;           // empty when the sound holds no beat (too short, silent)
    bool analysed = false;   // the whole file was read and tracked
    bool cancelled = false;  // stopped by `cancel`
    std::string error;       // why not, one sentence, when neither
};

// `progress` (from 0 to 1, on the calling thread) and `cancel` may be empty.
BeatAnalysis analyseBeats(const std::string& path, const std::function<void(double)>& progress,
                          const std::atomic<bool>* cancel);

}  // namespace rz::analysis
