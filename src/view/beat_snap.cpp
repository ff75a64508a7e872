/*
 * Finds the grid time nearest a position by scanning the beats, and wraps that search for callers
 * that count in frames.
 */
#include "view/beat_snap.h"

#include <cmath>
#include <limits>

namespace rz {

double snapSeconds(const analysis::BeatGrid& grid, double seconds, SnapMode mode) {
    if (mode == SnapMode::kOff || grid.empty()) {
        return seconds;
    }
    double best = seconds;
    double distance = std::numeric_limits<double>::infinity();
    for (std::size_t beat = 0; beat < grid.beats.size(); ++beat) {
        if (mode == SnapMode::kBar && !grid.isDownbeat(beat)) {
            continue;
        }
        const double d = std::abs(grid.beats[beat] - seconds);
        // The strict comparison keeps the earlier beat on a tie: 0.75 between beats at 0.5 and 1.0
        // gives 0.5. In bar mode with no downbeat, `best` is still `seconds`.
        if (d < distance) {
            distance = d;
            best = grid.beats[beat];
        }
    }
    return best;
}

int64_t ViewSnap::snapped(int64_t frame, int timeScale, Qt::KeyboardModifiers modifiers) const {
    if (mode_ == SnapMode::kOff || grid_.empty() || timeScale <= 0 ||
        modifiers.testFlag(Qt::ShiftModifier)) {
        return frame;
    }
    const double seconds = snapSeconds(grid_, static_cast<double>(frame) / timeScale, mode_);
    return static_cast<int64_t>(std::llround(seconds * timeScale));
}

}  // namespace rz
