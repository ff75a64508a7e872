// The grid's corrections and the loops it measures, on grids made here: a halved tempo keeps
// the first bar's start whichever beat it is, a tempo set keeps the first bar's start and
// fills the track, and bars counted from a spot before the first bar or past the last beat
// go on at the grid's tempo.

#include <gtest/gtest.h>

#include "analysis/grid_edits.h"

namespace {

using rz::analysis::BeatGrid;

// Beats every half second (120 BPM) from `from`, `count` of them.
BeatGrid even(double from, int count, int firstDownbeat, int beatsPerBar = 4) {
    BeatGrid grid;
    for (int i = 0; i < count; ++i) {
        grid.beats.push_back(from + 0.5 * i);
    }
    grid.tempo = 120;
    grid.beatsPerBar = beatsPerBar;
    grid.firstDownbeat = firstDownbeat;
    return grid;
}

TEST(GridEdits, HalvedAndDoubledTempoKeepTheFirstBarsStart) {
    for (const int first : {0, 1, 2, 3}) {
        const BeatGrid grid = even(1.0, 17, first);
        const BeatGrid half = rz::analysis::halvedTempo(grid);
        EXPECT_DOUBLE_EQ(half.tempo, 60);
        ASSERT_LT(half.firstDownbeat, static_cast<int>(half.beats.size()));
        EXPECT_DOUBLE_EQ(half.beats[half.firstDownbeat], grid.beats[first]) << first;
        const BeatGrid twice = rz::analysis::doubledTempo(grid);
        EXPECT_EQ(twice.beats.size(), 2 * grid.beats.size());
        EXPECT_DOUBLE_EQ(twice.beats[twice.firstDownbeat], grid.beats[first]) << first;
        EXPECT_DOUBLE_EQ(twice.beats[1] - twice.beats[0], 0.25);
    }
}

TEST(GridEdits, ATempoSetKeepsTheFirstBarAndFillsTheTrack) {
    const BeatGrid grid = rz::analysis::gridAtTempo(even(1.3, 8, 2), 100, 10.0);
    const double step = 0.6;
    EXPECT_DOUBLE_EQ(grid.beats[grid.firstDownbeat], 2.3);
    EXPECT_NEAR(grid.beats.front(), 2.3 - 3 * step, 1e-9);  // back to the track's start
    EXPECT_LT(grid.beats.back(), 10.0);
    EXPECT_GT(grid.beats.back() + step, 10.0);
    EXPECT_DOUBLE_EQ(grid.tempo, 100);
    // A tempo of none changes nothing.
    EXPECT_EQ(rz::analysis::gridAtTempo(even(1.3, 8, 2), 0, 10.0), even(1.3, 8, 2));
}

TEST(GridEdits, BarsAreCountedFromTheBarUnderASpotAndGoOnPastTheGrid) {
    const BeatGrid grid = even(1.0, 16, 1);  // bars at 1.5, 3.5, 5.5, 7.5
    struct Case {
        double at;
        int bars;
        double a;
        double b;
    };
    const Case cases[] = {
        {4.0, 1, 3.5, 5.5},   // within the second bar
        {3.49, 2, 3.5, 7.5},  // a hair early still counts as on it
        {7.6, 2, 7.5, 11.5},  // past the last beat, at the grid's tempo
        {1.2, 1, 0.0, 1.5},   // in the upbeat: the bar before the first, from the track's start
    };
    for (const Case& c : cases) {
        const auto [a, b] = rz::analysis::barsFrom(grid, c.at, c.bars);
        EXPECT_NEAR(a, c.a, 1e-9) << c.at;
        EXPECT_NEAR(b, c.b, 1e-9) << c.at;
    }
    // Without a grid, no span.
    const auto [a, b] = rz::analysis::barsFrom(BeatGrid{}, 4.0, 2);
    EXPECT_EQ(a, b);
}

}  // namespace
