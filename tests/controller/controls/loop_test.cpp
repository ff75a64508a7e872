// The A/B marks and the loop, through the real buttons and a real movie: what the movie is told
// to repeat, what the buttons and fields show.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QMainWindow>
#include <QTableView>

#include "support/interface_fixture.h"
#include "support/media_fixtures.h"
#include "ui/float_slider.h"
#include "ui/images.h"

using rz::media::QTMakeTime;
using rz::media::QTMakeTimeRange;
using rz::media::QTMovie;

namespace {

constexpr int kRate = 44100;  // the fixture's sample rate, which is its movie's time scale

// Each case drives the controller through its buttons, slider and playlist, then checks three
// places that have to agree: the controller's mark arrays and flags, the selection and loop flags
// of the movie, and the images and time fields on screen. The mark arrays are indexed by playlist
// row, so index 0 is the fixture's tone until another track is loaded above it.
class Loop : public rz::test::InterfaceTest {
protected:
    void SetUp() override {
        rz::test::makeTone(media_.file("tone.wav"), 441, 4.0, kRate);
        start();
        c().loadFile(QString::fromStdString(media_.file("tone.wav")), true);
        // A fatal failure here makes gtest skip the test body, so the cases can dereference the
        // movie unchecked.
        ASSERT_NE(c().qtMovie, nullptr);
        // The mark and loop buttons act on the selected row; with no selection they change
        // nothing, as WithoutASelectedTrackNothingChanges shows.
        c().playList->selectRow(0);
    }

    // Looked up on every call, so after a second loadFile it gives the movie the controller holds
    // then.
    QTMovie& movie() const { return *c().qtMovie; }
    void seekTo(double seconds) const {
        // Seconds become time scale units, cut to a whole number: 1.0 s is 44100.
        movie().setCurrentTime(QTMakeTime(static_cast<int64_t>(seconds * kRate), kRate));
    }
    QAbstractButton* button(const char* name) const {
        // Finds the button by object name and yields null for an unknown one, which the callers
        // don't check before clicking.
        return c().mainWindow->findChild<QAbstractButton*>(QString::fromLatin1(name));
    }
    static QString image(const QWidget* widget) { return rz::imageNameOf(widget); }

    rz::test::TempDir media_;
};

TEST_F(Loop, OnWithoutMarksRepeatsTheWholeTrack) {
    const int64_t length = movie().durationValue();
    c().loopButton->click();
    EXPECT_TRUE(c().isLooping);
    EXPECT_FALSE(c().markBset);
    // A range is a start and a duration, not a start and an end; here the two readings coincide
    // because the start is 0.
    EXPECT_EQ(movie().selection(),
              QTMakeTimeRange(QTMakeTime(0, kRate), QTMakeTime(length, kRate)));
    EXPECT_TRUE(movie().loops());
    EXPECT_TRUE(movie().playsSelectionOnly());
    EXPECT_EQ(image(c().loopButton), QLatin1String("db_loop_on.png"));
    EXPECT_TRUE(c().loopIn->isVisible());
    EXPECT_EQ(c().loopIn->text(), QLatin1String("00:00:00.00"));
    EXPECT_EQ(c().loopOut->text(), QLatin1String("00:00:04.00"));

    // Off again: the whole track plays on to its end; the selection stays where it was.
    c().loopButton->click();
    EXPECT_FALSE(c().isLooping);
    EXPECT_FALSE(movie().loops());
    EXPECT_FALSE(movie().playsSelectionOnly());
    EXPECT_EQ(movie().selection().duration.timeValue, length);
    EXPECT_EQ(image(c().loopButton), QLatin1String("db_loop_off.png"));
}

TEST_F(Loop, MarksSetWhileLoopingMoveThePassage) {
    // The loop goes on before any mark exists, so each mark below has to reach the movie's
    // selection without another click on the loop button.
    c().loopButton->click();
    seekTo(1.0);
    // The position is read back after the seek, so the checks compare with where the movie really
    // stands rather than with an assumed 44100.
    const int64_t a = movie().currentTime().timeValue;
    button("markAButton")->click();
    EXPECT_EQ(c().markAarray[0], a);
    EXPECT_EQ(image(c().markAButton), QLatin1String("db_set_in_on.png"));
    EXPECT_TRUE(c().isLooping);
    EXPECT_EQ(movie().selection().time.timeValue, a);
    // With B unset the passage runs to the end of the track: from 1 s of 4 s, that leaves 3 s.
    EXPECT_EQ(movie().selection().duration.timeValue, movie().durationValue() - a);
    EXPECT_EQ(c().loopIn->text(), QLatin1String("00:00:01.00"));

    seekTo(3.0);
    const int64_t b = movie().currentTime().timeValue;
    button("markBButton")->click();
    EXPECT_EQ(c().markBarray[0], b);
    EXPECT_TRUE(c().markBset);
    EXPECT_EQ(image(c().markBButton), QLatin1String("db_set_out_on.png"));
    // From 1 s to 3 s the duration is b - a, about 88200 units.
    EXPECT_EQ(movie().selection(), QTMakeTimeRange(QTMakeTime(a, kRate), QTMakeTime(b - a, kRate)));
    EXPECT_TRUE(movie().playsSelectionOnly());
    EXPECT_EQ(c().loopOut->text(), QLatin1String("00:00:03.00"));
}

TEST_F(Loop, MarkBBlocksSeeksOnlyWhileLooping) {
    seekTo(2.0);
    button("markBButton")->click();
    EXPECT_TRUE(c().markBset);
    EXPECT_FALSE(c().isLooping);
    EXPECT_FALSE(movie().playsSelectionOnly());

    // Seeking still works with the loop off...
    c().cueSlider->setDoubleValue(0.5 * kRate);
    // Setting the value in code is followed by the signal by hand, standing in for the user's
    // move. The slider counts in movie units, so 0.5 s is 22050, and the tolerance of 2205 units
    // is 50 ms.
    emit c().cueSlider->activated();
    EXPECT_NEAR(double(movie().currentTime().timeValue), 0.5 * kRate, kRate * 0.05);

    // ...and is ignored while it is on.
    c().loopButton->click();
    // A was never marked, so the passage starts at 0 and its duration equals the position of B.
    EXPECT_EQ(movie().selection().duration.timeValue, c().markBarray[0]);
    // Read after the loop is switched on, so a move caused by that click would not count as a
    // seek.
    const int64_t before = movie().currentTime().timeValue;
    c().cueSlider->setDoubleValue(3.5 * kRate);
    emit c().cueSlider->activated();
    EXPECT_NEAR(double(movie().currentTime().timeValue), double(before), kRate * 0.05);

    c().loopButton->click();
    EXPECT_FALSE(c().markBset);  // switching off forgets it
}

TEST_F(Loop, ResettingTheMarksWhileLoopingLoopsTheWholeTrack) {
    seekTo(1.0);
    button("markAButton")->click();
    seekTo(2.0);
    button("markBButton")->click();
    c().loopButton->click();
    // Makes sure the passage was in force, so that the cleared flag after the reset is the reset's
    // doing.
    ASSERT_TRUE(movie().playsSelectionOnly());

    button("resetMarksButton")->click();
    EXPECT_EQ(c().markAarray[0], 0);
    // An unset B holds the track's length, not 0; markBset is what tells this default from a mark
    // the user placed.
    EXPECT_EQ(c().markBarray[0], movie().durationValue());
    EXPECT_FALSE(c().markBset);
    EXPECT_TRUE(c().isLooping);
    EXPECT_TRUE(movie().loops());
    // Unlike a loop switched on without marks, which plays a selection spanning the track, the
    // reset repeats the track with the selection flag off.
    EXPECT_FALSE(movie().playsSelectionOnly());
    EXPECT_EQ(image(c().markAButton), QLatin1String("db_set_in_off.png"));
    EXPECT_EQ(image(c().markBButton), QLatin1String("db_set_out_off.png"));
    EXPECT_EQ(image(c().loopButton), QLatin1String("db_loop_on.png"));
    EXPECT_EQ(c().loopIn->text(), QLatin1String("00:00:00.00"));
    EXPECT_EQ(c().loopOut->text(), QLatin1String("00:00:04.00"));
}

TEST_F(Loop, WithoutASelectedTrackNothingChanges) {
    c().playList->clearSelection();
    // Away from 0, so a mark A wrongly recorded would show up in the array.
    seekTo(1.0);
    button("markAButton")->click();
    button("markBButton")->click();
    c().loopButton->click();
    EXPECT_EQ(c().markAarray[0], 0);
    EXPECT_EQ(c().markBarray[0], movie().durationValue());
    EXPECT_FALSE(c().markBset);
    EXPECT_FALSE(c().isLooping);
    EXPECT_FALSE(movie().loops());
    EXPECT_EQ(image(c().loopButton), QString());  // never set: the design's own image
    EXPECT_EQ(image(c().markAButton), QStringLiteral("db_set_in_off.png"));  // as the load left it

    // The reset still lets the whole track play, and stops there.
    button("resetMarksButton")->click();
    EXPECT_FALSE(movie().playsSelectionOnly());
    EXPECT_EQ(image(c().markAButton), QStringLiteral("db_set_in_off.png"));
}

TEST_F(Loop, EachTrackKeepsItsOwnMarks) {
    rz::test::makeTone(media_.file("other.wav"), 220, 2.0, kRate);
    seekTo(1.0);
    button("markAButton")->click();
    const int64_t a = c().markAarray[0];

    // A second track goes in at the top; the first keeps its mark.
    c().loadFile(QString::fromStdString(media_.file("other.wav")), true);
    // The load put the new track at row 0 and pushed the first to row 1, and its mark moved along
    // to index 1.
    c().playList->selectRow(0);
    EXPECT_EQ(c().markAarray[0], 0);
    EXPECT_EQ(c().markAarray[1], a);
    c().loopButton->click();
    EXPECT_EQ(movie().selection().time.timeValue, 0);
    EXPECT_EQ(movie().selection().duration.timeValue, movie().durationValue());
}

// After a load the loop fields and the mark buttons show the marks of the track now loaded.
TEST_F(Loop, ALoadShowsTheLoadedTracksMarks) {
    rz::test::makeTone(media_.file("other.wav"), 220, 2.0, kRate);
    seekTo(1.0);
    button("markAButton")->click();
    seekTo(3.0);
    button("markBButton")->click();
    // Confirms the fields show the first track's marks, so the values after the load must come
    // from the load.
    ASSERT_EQ(c().loopIn->text(), QStringLiteral("00:00:01.00"));

    c().loadFile(QString::fromStdString(media_.file("other.wav")), true);
    EXPECT_EQ(c().loopIn->text(), QStringLiteral("00:00:00.00"));
    EXPECT_EQ(c().loopOut->text(), QStringLiteral("00:00:02.00"));
    EXPECT_EQ(image(c().markAButton), QStringLiteral("db_set_in_off.png"));
    EXPECT_EQ(image(c().markBButton), QStringLiteral("db_set_out_off.png"));

    // The first track now sits at row 1. Calling the double-click handler directly loads it again,
    // and its marks return to the fields and buttons.
    c().playList->selectRow(1);
    c().rowDoubleClicked(c().playList);
    EXPECT_EQ(c().loopIn->text(), QStringLiteral("00:00:01.00"));
    EXPECT_EQ(c().loopOut->text(), QStringLiteral("00:00:03.00"));
    EXPECT_EQ(image(c().markAButton), QStringLiteral("db_set_in_on.png"));
    EXPECT_EQ(image(c().markBButton), QStringLiteral("db_set_out_on.png"));
}

}  // namespace
