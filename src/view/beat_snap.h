#pragma once

// Snapping a position to the beat grid: to the nearest beat, the nearest bar's start, or not at
// all. Shift held while dragging turns it off for that drag. GUI thread.

#include <cstdint>

#include <Qt>

#include "analysis/beat_grid.h"

namespace rz {

enum class SnapMode { kOff, kBeat, kBar };

// The time of the beat (or bar start) nearest `seconds`; `seconds` itself when the grid has
// none or `mode` is off.
double snapSeconds(const analysis::BeatGrid& grid, double seconds, SnapMode mode);

// What the view snaps to: the loaded track's grid and the mode chosen in the View menu.
class ViewSnap {
public:
    void setGrid(const analysis::BeatGrid& grid) { grid_ = grid; }
    const analysis::BeatGrid& grid() const { return grid_; }
    void setMode(SnapMode mode) { mode_ = mode; }
    SnapMode mode() const { return mode_; }
    // `frame` of a track of `timeScale` frames a second, snapped unless Shift is in
    // `modifiers`.
    int64_t snapped(int64_t frame, int timeScale, Qt::KeyboardModifiers modifiers) const;

private:
    analysis::BeatGrid grid_;
    SnapMode mode_ = SnapMode::kOff;
};

}  // namespace rz
