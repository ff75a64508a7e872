// The loaded track's beats and bars in the real window, offscreen: a track is analysed at its
// load on a worker, with its progress told, and kept in the track database so that a later
// load (after a restart) finds it at once; the user's correction comes back over the
// tracker's; and a load while another track is analysed cancels that analysis, whose grid is
// neither shown nor kept.

#include <gtest/gtest.h>

#include <string>

#include <QSignalSpy>
#include <QTest>

#include "support/beat_fixtures.h"
#include "support/interface_fixture.h"
#include "support/media_fixtures.h"

namespace {

constexpr int kDeadlineMs = 60000;  // for any one wait; generous for sanitizer builds under load

class TrackBeatsWindow : public rz::test::InterfaceTest {
protected:
    void SetUp() override { start(); }

    void load(const std::string& path) {
        c().loadFile(QString::fromStdString(path), true);
        ASSERT_NE(c().qtMovie, nullptr);
    }
    void waitForTheGrid() const {
        ASSERT_TRUE(QTest::qWaitFor([this] { return !c().trackBeats->analysing(); }, kDeadlineMs));
    }

    rz::test::TempDir dir_;
};

TEST_F(TrackBeatsWindow, ATrackIsAnalysedAtItsLoadOnceAndItsCorrectionKept) {
    const std::string clicks = dir_.file("clicks.wav");
    rz::test::makeClickTrack(clicks, {{120, 4, 8}});
    QSignalSpy progress(c().trackBeats.get(), &rz::TrackBeats::progress);
    load(clicks);
    EXPECT_TRUE(c().trackBeats->analysing());
    EXPECT_TRUE(c().trackBeats->grid().empty());
    waitForTheGrid();
    EXPECT_NEAR(c().trackBeats->grid().tempo, 120.0, 1.0);
    EXPECT_EQ(c().trackBeats->grid().beatsPerBar, 4);
    EXPECT_FALSE(c().trackBeats->corrected());
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_DOUBLE_EQ(progress.last().at(0).toDouble(), 1.0);

    // Kept: after a restart the grid is there at the load, with no analysis.
    const rz::analysis::BeatGrid found = c().trackBeats->grid();
    start();
    load(clicks);
    EXPECT_FALSE(c().trackBeats->analysing());
    EXPECT_EQ(c().trackBeats->grid(), found);

    // The user's grid comes back over the tracker's.
    rz::analysis::BeatGrid waltz = found;
    waltz.beatsPerBar = 3;
    c().trackBeats->correct(waltz);
    start();
    load(clicks);
    EXPECT_TRUE(c().trackBeats->corrected());
    EXPECT_EQ(c().trackBeats->grid(), waltz);
}

TEST_F(TrackBeatsWindow, ALoadCancelsTheAnalysisOfTheTrackBefore) {
    const std::string slow = dir_.file("slow.wav");
    const std::string fast = dir_.file("fast.wav");
    rz::test::makeClickTrack(slow, {{90, 4, 40}});
    rz::test::makeClickTrack(fast, {{120, 4, 8}});
    load(slow);
    load(fast);
    waitForTheGrid();
    EXPECT_NEAR(c().trackBeats->grid().tempo, 120.0, 1.0);
    // The first track's analysis was dropped, not kept: it is analysed when it comes again.
    start();
    load(slow);
    EXPECT_TRUE(c().trackBeats->analysing());
    waitForTheGrid();
    EXPECT_NEAR(c().trackBeats->grid().tempo, 90.0, 1.0);
}

}  // namespace
