// The beat grid on the practice view in the real window, offscreen, on a click track made by
// sox at 120 BPM (accented downbeats): the beat lane draws its lines where the clicks are and
// numbers the bars; a drag on the waveform snaps its ends to bars (not with Shift); Loop Bars
// From Here puts A and B on bars, and the loop halves, doubles and moves by its length; a
// correction of the grid is kept as the user's grid and undone.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include <QAction>
#include <QMainWindow>
#include <QTableView>
#include <QTest>

#include "support/beat_fixtures.h"
#include "support/interface_fixture.h"
#include "support/media_fixtures.h"
#include "view/beat_lane.h"
#include "view/practice_view.h"
#include "view/waveform_lane.h"

namespace {

constexpr int kRate = 44100;
constexpr int kDeadlineMs = 60000;  // for the analysis; generous for sanitizer builds
constexpr double kLead = 0.5;       // the click track's silence before its first beat
constexpr double kBar = 2.0;        // seconds, 4/4 at 120 BPM

class BeatGridView : public rz::test::InterfaceTest {
protected:
    void SetUp() override {
        start();
        c().mainWindow->resize(1000, 820);
        clicks_ = dir_.file("clicks.wav");
        known_ = rz::test::makeClickTrack(clicks_, {{120, 4, 8}}, kLead);
        load();
    }
    void load() {
        c().loadFile(QString::fromStdString(clicks_), true);
        ASSERT_NE(c().qtMovie, nullptr);
        c().playList->selectRow(0);
        ASSERT_TRUE(QTest::qWaitFor([this] { return !c().trackBeats->analysing(); }, kDeadlineMs));
        QCoreApplication::processEvents();
    }
    QAction* action(const char* name) const {
        auto* found = c().mainWindow->findChild<QAction*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    rz::BeatLane& lane() const {
        return *c().practiceView->findChild<rz::BeatLane*>(QStringLiteral("beatLane"));
    }
    int columnOf(double seconds) const {
        return static_cast<int>(std::lround(c().practiceView->range().xOf(seconds * kRate)));
    }
    double markA() const { return static_cast<double>(c().markAarray[0]) / kRate; }
    double markB() const { return static_cast<double>(c().markBarray[0]) / kRate; }
    // Bar `n` (from 1) of the click track, in seconds.
    static double bar(int n) { return kLead + (n - 1) * kBar; }

    rz::test::TempDir dir_;
    std::string clicks_;
    rz::test::KnownBeats known_;
};

// The tracker's beats lie within 50 ms of the clicks; at the whole track's zoom (about 60
// pixels a second) that is 3 pixels.
constexpr double kOnBeat = 0.05;

TEST_F(BeatGridView, TheLaneDrawsTheBeatsAndNumberedBarsWhereTheClicksAreWithTempoAndMeter) {
    // A line near each click (the tracker may add one at an end).
    const QList<int> beats = lane().beatColumns();
    const double pixels = kOnBeat * kRate / c().practiceView->range().framesPerPixel();
    for (std::size_t i = 0; i < known_.beats.size(); ++i) {
        const int x = columnOf(known_.beats[i]);
        const auto near = std::min_element(beats.begin(), beats.end(), [x](int p, int q) {
            return std::abs(p - x) < std::abs(q - x);
        });
        ASSERT_NE(near, beats.end());
        EXPECT_LE(std::abs(*near - x), pixels + 1) << i;
    }
    EXPECT_LE(beats.size(), static_cast<qsizetype>(known_.beats.size()) + 2);
    const QList<rz::BeatLane::Bar> bars = lane().bars();
    ASSERT_EQ(bars.size(), 8);
    for (int n = 1; n <= 8; ++n) {
        EXPECT_EQ(bars[n - 1].number, n);
        EXPECT_NEAR(bars[n - 1].x, columnOf(bar(n)), pixels + 1) << n;
    }
    const double tempo = c().trackBeats->grid().tempo;
    EXPECT_NEAR(tempo, 120, 1);
    EXPECT_EQ(lane().summary(), QStringLiteral("%1 BPM 4/4").arg(tempo, 0, 'f', 1));
    EXPECT_LT(lane().progress(), 0);
}

TEST_F(BeatGridView, ADragOnTheWaveformSnapsToBarsUnlessShiftIsHeldAndTheSettingIsKept) {
    action("snapBarsMenuItem")->trigger();
    rz::WaveformLane& wave = *c().practiceView->waveformLane();
    const int y = wave.height() / 2;
    // From a little after bar 2 to a little before bar 4.
    QTest::mousePress(&wave, Qt::LeftButton, {}, {columnOf(bar(2) + 0.3), y});
    QTest::mouseMove(&wave, {columnOf(bar(3)), y});
    QTest::mouseRelease(&wave, Qt::LeftButton, {}, {columnOf(bar(4) - 0.4), y});
    EXPECT_NEAR(markA(), bar(2), kOnBeat);
    EXPECT_NEAR(markB(), bar(4), kOnBeat);

    // Shift held: the drag lands where the mouse is.
    QTest::mousePress(&wave, Qt::LeftButton, Qt::ShiftModifier, {columnOf(bar(5) + 0.3), y});
    QTest::mouseMove(&wave, {columnOf(bar(6)), y}, Qt::ShiftModifier);
    QTest::mouseRelease(&wave, Qt::LeftButton, Qt::ShiftModifier, {columnOf(bar(7) - 0.4), y});
    EXPECT_NEAR(markA(), bar(5) + 0.3, 0.05);
    EXPECT_NEAR(markB(), bar(7) - 0.4, 0.05);

    // The setting comes back after a restart.
    start();
    load();
    EXPECT_TRUE(action("snapBarsMenuItem")->isChecked());
    EXPECT_EQ(c().practiceView->state().snap().mode(), rz::SnapMode::kBar);
}

TEST_F(BeatGridView, LoopBarsFromHereAndTheLoopHalvedDoubledAndMovedByItsLengthEachUndone) {
    c().qtMovie->setTimeValue(static_cast<int64_t>((bar(2) + 1.1) * kRate));  // in bar 2
    action("actionLoopBars2")->trigger();
    EXPECT_NEAR(markA(), bar(2), kOnBeat);
    EXPECT_NEAR(markB(), bar(4), kOnBeat);

    struct Step {
        const char* action;
        int a;  // the bars A and B land on
        int b;
    };
    const Step steps[] = {{"actionHalveLoop", 2, 3},
                          {"actionDoubleLoop", 2, 4},
                          {"actionLoopLater", 4, 6},
                          {"actionLoopLater", 6, 8},
                          {"actionLoopEarlier", 4, 6}};
    for (const Step& step : steps) {
        action(step.action)->trigger();
        EXPECT_NEAR(markA(), bar(step.a), kOnBeat) << step.action;
        EXPECT_NEAR(markB(), bar(step.b), kOnBeat) << step.action;
    }
    // Later at the track's end: the loop stops at it, A and B kept in order.
    action("actionLoopLater")->trigger();
    action("actionLoopLater")->trigger();
    EXPECT_LT(markA(), markB());
    EXPECT_LE(c().markBarray[0], c().qtMovie->durationValue());

    // Undo walks back through the edits.
    while (markA() > bar(4) + kOnBeat) {
        action("actionUndo")->trigger();
    }
    EXPECT_NEAR(markA(), bar(4), kOnBeat);
    EXPECT_NEAR(markB(), bar(6), kOnBeat);
}

TEST_F(BeatGridView, AGridCorrectionIsKeptAsTheUsersGridAndUndone) {
    const rz::analysis::BeatGrid found = c().trackBeats->grid();
    action("actionHalveGridTempo")->trigger();
    EXPECT_NEAR(c().trackBeats->grid().tempo, found.tempo / 2, 1e-9);
    // Every other beat, the first bar's start among them; a bar is four of the slower beats.
    const rz::analysis::BeatGrid half = c().trackBeats->grid();
    ASSERT_FALSE(half.empty());
    const int from = found.firstDownbeat % 2;
    EXPECT_EQ(half.beats.size(), (found.beats.size() - from + 1) / 2);
    for (std::size_t i = 0; i < half.beats.size(); ++i) {
        EXPECT_EQ(half.beats[i], found.beats[from + 2 * i]) << i;
    }
    EXPECT_EQ(half.beats[half.firstDownbeat], found.beats[found.firstDownbeat]);
    EXPECT_EQ(lane().bars().size(), 4);
    action("actionUndo")->trigger();
    EXPECT_EQ(c().trackBeats->grid(), found);

    // Three beats a bar, and the first bar from the second beat.
    action("actionMeter3")->trigger();
    c().qtMovie->setTimeValue(static_cast<int64_t>((kLead + 0.5) * kRate));
    action("actionFirstBarHere")->trigger();
    EXPECT_EQ(lane().summary().right(4), QStringLiteral(" 3/4"));
    ASSERT_FALSE(lane().bars().isEmpty());
    EXPECT_NEAR(lane().bars().front().x, columnOf(kLead + 0.5), 4);

    // A bar's line dragged half a beat later moves the whole grid.
    const rz::analysis::BeatGrid waltz = c().trackBeats->grid();
    const int line = lane().bars().front().x;
    const int by = columnOf(0.25) - columnOf(0);
    QTest::mousePress(&lane(), Qt::LeftButton, {}, {line, lane().height() / 2});
    QTest::mouseMove(&lane(), {line + by, lane().height() / 2});
    QTest::mouseRelease(&lane(), Qt::LeftButton, {}, {line + by, lane().height() / 2});
    ASSERT_EQ(c().trackBeats->grid().beats.size(), waltz.beats.size());
    EXPECT_NEAR(c().trackBeats->grid().beats[3] - waltz.beats[3], 0.25, 0.02);

    const rz::analysis::BeatGrid moved = c().trackBeats->grid();
    action("actionUndo")->trigger();
    EXPECT_EQ(c().trackBeats->grid(), waltz);
    action("actionRedo")->trigger();
    EXPECT_EQ(c().trackBeats->grid(), moved);

    // Kept as the user's grid: a restart finds it.
    start();
    load();
    EXPECT_TRUE(c().trackBeats->corrected());
    EXPECT_EQ(c().trackBeats->grid(), moved);
}

}  // namespace
