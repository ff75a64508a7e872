#pragma once

// The user's corrections of a beat grid and the loops it measures out, as values: each takes a
// grid and gives the grid or the span it makes. Times are seconds of the track.

#include <utility>

#include "analysis/beat_grid.h"

namespace rz::analysis {

// Every beat `seconds` later (earlier when negative).
BeatGrid movedGrid(const BeatGrid& grid, double seconds);
// Even beats at `tempo` over a track `length` seconds long, through the first bar's start.
BeatGrid gridAtTempo(const BeatGrid& grid, double tempo, double length);
// Every other beat (the first bar's start kept), or a beat between each two.
BeatGrid halvedTempo(const BeatGrid& grid);
BeatGrid doubledTempo(const BeatGrid& grid);
// `beatsPerBar` beats a bar, the first bar where it was.
BeatGrid withMeter(const BeatGrid& grid, int beatsPerBar);
// The first bar starts at the beat nearest `seconds`.
BeatGrid withFirstBarAt(const BeatGrid& grid, double seconds);

// The span of `bars` bars from the start of the bar `seconds` falls in, past the grid's last
// beat at its tempo; none (an empty span) without a grid.
std::pair<double, double> barsFrom(const BeatGrid& grid, double seconds, int bars);
// The beat nearest `seconds`, or `seconds` without a grid.
double nearestBeat(const BeatGrid& grid, double seconds);

}  // namespace rz::analysis
