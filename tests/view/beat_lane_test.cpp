// The beat lane on its own, over ten minutes at 120 BPM: shown whole the beats are too dense
// and left out and the bars are counted every few bars; zoomed in, every beat and bar shows;
// while the track is analysed it tells how far that has come; and the grid it is given is the
// one the view snaps to.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "view/beat_lane.h"
#include "view/view_state.h"

namespace {

constexpr int kRate = 44100;
constexpr int kWidth = 800;

rz::analysis::BeatGrid beatsFor(double seconds) {
    rz::analysis::BeatGrid grid;
    for (double at = 0.25; at < seconds; at += 0.5) {
        grid.beats.push_back(at);
    }
    grid.tempo = 120;
    return grid;
}

TEST(BeatLane, BeatsLeaveAndBarsThinOutAsTheZoomPacksThem) {
    rz::ViewState state;
    state.setTrack(nullptr, int64_t{600} * kRate, kRate);
    state.setWidth(kWidth);
    rz::BeatLane lane(&state);
    lane.resize(kWidth, lane.height());
    lane.setGrid(beatsFor(600));
    EXPECT_EQ(state.snap().grid().beats.size(), 1200U);

    // Ten minutes across: 0.67 pixels a beat, 2.7 a bar.
    EXPECT_TRUE(lane.beatColumns().isEmpty());
    const QList<rz::BeatLane::Bar> whole = lane.bars();
    ASSERT_GE(whole.size(), 2);
    const int every = whole[1].number - whole[0].number;
    EXPECT_GT(every, 1);
    EXPECT_EQ(every & (every - 1), 0);  // every 2nd, 4th, 8th... bar
    EXPECT_GE(whole[1].x - whole[0].x, lane.fontMetrics().horizontalAdvance(QStringLiteral("000")));

    // Ten seconds across: every beat and every bar.
    state.showSpan(100.0 * kRate, 110.0 * kRate);
    const QList<int> beats = lane.beatColumns();
    ASSERT_GE(beats.size(), 20);
    for (qsizetype i = 1; i < beats.size(); ++i) {
        EXPECT_NEAR(beats[i] - beats[i - 1], kWidth * 0.5 / (state.range().span() / kRate), 1);
    }
    const QList<rz::BeatLane::Bar> close = lane.bars();
    ASSERT_GE(close.size(), 2);
    EXPECT_EQ(close[1].number, close[0].number + 1);
    // Bar n starts at 0.25 s + 2 s a bar.
    const double start = 0.25 + 2.0 * (close[0].number - 1);
    EXPECT_NEAR(close[0].x, state.range().xOf(start * kRate), 1);
}

TEST(BeatLane, ItTellsHowFarTheAnalysisHasComeThenTheTempoAndMeter) {
    rz::ViewState state;
    state.setTrack(nullptr, int64_t{60} * kRate, kRate);
    state.setWidth(kWidth);
    rz::BeatLane lane(&state);
    lane.setProgress(0.42);
    EXPECT_TRUE(lane.summary().contains(QStringLiteral("42%"))) << lane.summary().toStdString();
    lane.setProgress(-1);
    EXPECT_TRUE(lane.summary().isEmpty());  // no grid yet
    rz::analysis::BeatGrid grid = beatsFor(60);
    grid.beatsPerBar = 6;
    lane.setGrid(grid);
    EXPECT_EQ(lane.summary(), QStringLiteral("120.0 BPM 6/8"));
    EXPECT_EQ(rz::meterText(3), QStringLiteral("3/4"));
    EXPECT_EQ(rz::meterText(7), QStringLiteral("7/8"));
    EXPECT_EQ(rz::meterText(5), QStringLiteral("5/4"));
}

}  // namespace
