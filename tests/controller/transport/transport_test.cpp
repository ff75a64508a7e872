// The transport on the real window with real files: the play states and their buttons, the end
// of a track in either direction, which row a play command loads, and the skips.

#include <gtest/gtest.h>

#include <functional>

#include <QAbstractButton>
#include <QAction>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "engine/time_text.h"
#include "support/interface_fixture.h"
#include "support/media_fixtures.h"
#include "ui/float_slider.h"
#include "ui/images.h"

namespace {

using rz::test::InterfaceTest;

constexpr int kWaitMs = 20000;   // any one wait; generous for sanitizer builds under load
constexpr int kLongRate = 8000;  // the long track's sample rate, and so its time scale

class Transport : public InterfaceTest {
protected:
    void SetUp() override {
        folder_ = QString::fromStdString(media_.path());
        // Long enough never to end during a case; mono at a low rate to stay small.
        rz::test::makeTone(media_.file("long.wav"), 440, 25.0, kLongRate, 1);
        rz::test::makeTone(media_.file("short.wav"), 660, 0.5, 44100);
        start();
        c().loadFile(path("short.wav"), true);
        c().loadFile(path("long.wav"), true);  // row 0; short.wav is row 1
    }
    QString path(const char* name) const {
        return folder_ + QLatin1Char('/') + QLatin1String(name);
    }
    void select(int row) const {
        c().playList->selectionModel()->select(
            c().playList->model()->index(row, 0),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    // "F", "R" or "P": which of the three looks the buttons show, "?" for a mixture.
    QString images() const {
        const QString f = rz::imageNameOf(c().playForwardButton);
        const QString p = rz::imageNameOf(c().pauseButton);
        const QString r = rz::imageNameOf(c().playBackwardButton);
        const bool fOn = f == QLatin1String("db_Play_F_on.png");
        const bool pOn = p == QLatin1String("db_Pause_on.png");
        const bool rOn = r == QLatin1String("db_Play_R_on.png");
        if (f.isEmpty() || p.isEmpty() || r.isEmpty() || int(fOn) + int(pOn) + int(rOn) != 1) {
            return QStringLiteral("?");
        }
        return fOn ? QStringLiteral("F") : rOn ? QStringLiteral("R") : QStringLiteral("P");
    }
    bool timerRunning() const { return c().movieTimer != nullptr && c().movieTimer->isActive(); }
    // Waits for `ticks` more ticks of the cue timer, each a reading of the movie's position.
    bool cueTimerTicks(int ticks) const {
        if (!timerRunning()) {
            return false;
        }
        QSignalSpy spy(c().movieTimer, &QTimer::timeout);
        return QTest::qWaitFor([&] { return spy.count() >= ticks; }, kWaitMs);
    }
    double seconds() const {
        return double(c().qtMovie->timeValue()) / double(c().qtMovie->timeScale());
    }
    void setSeconds(double s) const {
        c().qtMovie->setTimeValue(int64_t(s * c().qtMovie->timeScale()));
    }

    rz::test::TempDir media_;
    QString folder_;
};

// Every transition of the play states, one after another on the long track.
TEST_F(Transport, StateTable) {
    select(0);
    struct Step {
        const char* event;
        std::function<void(RZController&)> act;
        bool playing;
        const char* images;
        int direction;  // of the movie: 1 forward, -1 backward, 0 still
        float rate;
        bool levelsCleared;  // a pause writes "dB" into both level fields
    };
    const std::vector<Step> steps = {
        {"stopped, play forward", [](RZController& s) { s.playForward(nullptr); }, true, "F", 1,
         1.0F, false},
        {"forward, play backward", [](RZController& s) { s.playBackward(nullptr); }, true, "R", -1,
         -1.0F, false},
        {"backward, play backward", [](RZController& s) { s.playBackward(nullptr); }, true, "R", -1,
         -1.0F, false},
        {"backward, play forward pauses", [](RZController& s) { s.playForward(nullptr); }, false,
         "P", 0, -1.0F, true},
        {"stopped, pause changes nothing", [](RZController& s) { s.pause(nullptr); }, false, "P", 0,
         -1.0F, false},
        {"stopped, play backward", [](RZController& s) { s.playBackward(nullptr); }, true, "R", -1,
         -1.0F, false},
        {"backward, pause", [](RZController& s) { s.pause(nullptr); }, false, "P", 0, -1.0F, true},
        {"stopped, play forward turns the rate", [](RZController& s) { s.playForward(nullptr); },
         true, "F", 1, 1.0F, false},
        {"forward, toggle pauses", [](RZController& s) { s.toggleStartStop(nullptr); }, false, "P",
         0, 1.0F, true},
        {"stopped, toggle plays", [](RZController& s) { s.toggleStartStop(nullptr); }, true, "F", 1,
         1.0F, false},
        {"forward, pause", [](RZController& s) { s.pause(nullptr); }, false, "P", 0, 1.0F, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.event);
        if (c().qtMovie) {
            setSeconds(12.0);  // room to move either way
        }
        c().audioLevelLeft->setText(QStringLiteral("-7"));
        c().audioLevelRight->setText(QStringLiteral("-7"));
        const float rateBefore = c().rate;
        step.act(c());
        ASSERT_NE(c().qtMovie, nullptr);
        EXPECT_EQ(c().isPlaying, step.playing);
        EXPECT_EQ(images(), QLatin1String(step.images));
        EXPECT_EQ(c().rate, step.rate);
        if (c().rate != rateBefore) {
            EXPECT_EQ(c().speedSlider->doubleValue(), double(step.rate));
        }
        const float movieRate = c().qtMovie->rate();
        EXPECT_EQ(movieRate > 0.0F ? 1 : movieRate < 0.0F ? -1 : 0, step.direction);
        const QString levels = step.levelsCleared ? QStringLiteral("dB") : QStringLiteral("-7");
        EXPECT_EQ(c().audioLevelLeft->text(), levels);
        EXPECT_EQ(c().audioLevelRight->text(), levels);
        EXPECT_TRUE(timerRunning());
    }
    // The speed title follows every turn of the sign.
    EXPECT_EQ(c().speedResetButton->text(), QStringLiteral("1.00"));
    EXPECT_EQ(c().loadedPath, path("long.wav"));
    EXPECT_EQ(c().mostRecentlySelected, 0);
}

TEST_F(Transport, BackwardTurnsTheSpeedTitleNegative) {
    select(0);
    c().playBackward(nullptr);
    EXPECT_EQ(c().rate, -1.0F);
    EXPECT_EQ(c().speedResetButton->text(), QStringLiteral("-1.00"));
}

TEST_F(Transport, AForwardPlayEndsAtTheEndAndStaysThere) {
    select(1);
    c().playForward(nullptr);
    ASSERT_EQ(c().loadedPath, path("short.wav"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !timerRunning(); }, kWaitMs));

    const double length = double(c().qtMovie->durationValue());
    EXPECT_EQ(c().cueSlider->doubleValue(), length);
    EXPECT_EQ(c().cueSlider->maxValue(), length);
    EXPECT_EQ(c().timeRemaining->text(), QStringLiteral("00:00:00"));
    // 0.5 s at 44100: the standard text "0:00:00:00.50/44100" cut from its fourth character.
    EXPECT_EQ(c().timecode->text(), QStringLiteral("0:00:00.50"));
    EXPECT_TRUE(c().isPlaying);
    EXPECT_EQ(images(), QStringLiteral("F"));

    // Ended: the first press only pauses; the second plays from the end and ends at once.
    c().playForward(nullptr);
    EXPECT_FALSE(c().isPlaying);
    EXPECT_EQ(images(), QStringLiteral("P"));
    c().playForward(nullptr);
    EXPECT_TRUE(c().isPlaying);
    EXPECT_TRUE(timerRunning());
    ASSERT_TRUE(QTest::qWaitFor([this] { return !timerRunning(); }, kWaitMs));
    EXPECT_EQ(c().qtMovie->timeValue(), c().qtMovie->durationValue());

    // Moved back to the start, it plays again.
    c().goToStart(nullptr);
    EXPECT_EQ(c().cueSlider->doubleValue(), 0.0);
    c().pause(nullptr);
    c().playForward(nullptr);
    EXPECT_TRUE(QTest::qWaitFor([this] { return c().qtMovie->timeValue() > 0; }, kWaitMs));
}

TEST_F(Transport, ABackwardPlayFromTheStartEndsAtOnce) {
    select(1);
    c().playBackward(nullptr);  // a fresh load stands at 0
    ASSERT_EQ(c().loadedPath, path("short.wav"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !timerRunning(); }, kWaitMs));
    EXPECT_EQ(c().cueSlider->doubleValue(), 0.0);  // set to the length, then to the position
    EXPECT_EQ(c().qtMovie->timeValue(), 0);
    EXPECT_TRUE(c().isPlaying);
    EXPECT_EQ(images(), QStringLiteral("R"));
    EXPECT_EQ(c().timeRemaining->text(), QStringLiteral("00:00:00"));

    // Played backward from the end instead, it runs down to the start.
    c().qtMovie->setTimeValue(c().qtMovie->durationValue());
    c().playBackward(nullptr);
    EXPECT_TRUE(timerRunning());
    ASSERT_TRUE(QTest::qWaitFor([this] { return !timerRunning(); }, kWaitMs));
    EXPECT_EQ(c().qtMovie->timeValue(), 0);
}

TEST_F(Transport, ALoadWhilePlayingStartsTheNewTrackInTheSameDirection) {
    select(0);
    c().playForward(nullptr);
    rz::test::makeTone(media_.file("third.wav"), 550, 25.0, kLongRate, 1);
    c().loadFile(path("third.wav"), true);
    EXPECT_TRUE(c().isPlaying);
    EXPECT_TRUE(QTest::qWaitFor([this] { return c().qtMovie->timeValue() > 0; }, kWaitMs));

    // Backward, a new movie stands at its start with nothing to play: done at the next tick.
    c().playBackward(nullptr);
    c().loadFile(path("long.wav"), true);
    EXPECT_LT(c().qtMovie->rate(), 0.0F);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !timerRunning(); }, kWaitMs));
    EXPECT_TRUE(c().isPlaying);
    EXPECT_EQ(c().qtMovie->timeValue(), 0);
    EXPECT_EQ(images(), QStringLiteral("R"));
}

TEST_F(Transport, APlayCommandLoadsTheSelectedRowByItsIndex) {
    select(1);
    c().playForward(nullptr);
    EXPECT_EQ(c().loadedPath, path("short.wav"));
    EXPECT_EQ(c().mostRecentlySelected, 1);
    c().pause(nullptr);

    // A new row at the top is the chosen one and the one loaded, so a play does not load the
    // list again and what is loaded (the added file) plays.
    rz::test::makeTone(media_.file("third.wav"), 550, 25.0, kLongRate, 1);
    c().loadFile(path("third.wav"), true);
    ASSERT_EQ(c().selectedRow(), 0);
    EXPECT_EQ(c().mostRecentlySelected, 0);
    c().playForward(nullptr);
    EXPECT_TRUE(c().isPlaying);
    EXPECT_EQ(c().loadedPath, path("third.wav"));
    c().pause(nullptr);

    select(1);
    c().playBackward(nullptr);
    EXPECT_EQ(c().loadedPath, path("long.wav"));
    EXPECT_EQ(c().mostRecentlySelected, 1);
}

TEST_F(Transport, WithoutARowTheLoadedTrackPlaysAndWithoutAMovieNothing) {
    // No row chosen: the loaded track is what plays.
    c().playList->clearSelection();
    c().playForward(nullptr);
    EXPECT_TRUE(c().isPlaying);
    EXPECT_EQ(c().loadedPath, path("long.wav"));
    c().pause(nullptr);

    // The selected row's file has gone: the load leaves no movie and the buttons as they were.
    ASSERT_TRUE(QFile::remove(path("short.wav")));
    select(1);
    const QString before = images();
    c().playForward(nullptr);
    EXPECT_EQ(c().qtMovie, nullptr);
    EXPECT_FALSE(c().isPlaying);
    EXPECT_EQ(images(), before);
    c().playBackward(nullptr);
    EXPECT_FALSE(c().isPlaying);
    // With no movie the other actions do nothing.
    for (auto act : {&RZController::pause, &RZController::goToStart, &RZController::skip60}) {
        (c().*act)(nullptr);
    }
    EXPECT_EQ(c().qtMovie, nullptr);
}

TEST_F(Transport, AtRateZeroTheMovieStandsStill) {
    select(0);
    c().rate = 0.0F;
    c().playForward(nullptr);
    EXPECT_EQ(images(), QStringLiteral("F"));
    EXPECT_EQ(c().qtMovie->rate(), 0.0F);
    ASSERT_TRUE(cueTimerTicks(3));  // long enough to see any movement
    EXPECT_EQ(c().qtMovie->timeValue(), 0);
    c().pause(nullptr);
    c().playBackward(nullptr);
    EXPECT_EQ(images(), QStringLiteral("R"));
    EXPECT_EQ(c().rate, 0.0F);
    EXPECT_EQ(c().qtMovie->rate(), 0.0F);
    ASSERT_TRUE(cueTimerTicks(3));
    EXPECT_EQ(c().qtMovie->timeValue(), 0);
}

TEST_F(Transport, SkipsMoveByWholeSecondsAndStopAtTheEnds) {
    select(0);
    c().playForward(nullptr);  // loads row 0 for the transport
    c().pause(nullptr);
    struct Case {
        double from;
        void (RZController::*act)(QObject*);
        double to;
    };
    const double end = 25.0;
    const Case cases[] = {
        {10.0, &RZController::skip1, 11.0},  {10.0, &RZController::skip10, 20.0},
        {10.0, &RZController::skip30, end},  {end - 20.0, &RZController::skip60, end},
        {0.0, &RZController::skip300, end},  {10.0, &RZController::skipBack, 9.0},
        {4.0, &RZController::skip_10, 0.0},  {20.0, &RZController::skip_60, 0.0},
        {0.0, &RZController::skipBack, 0.0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << "from " << test.from << " s to " << test.to << " s");
        setSeconds(test.from);
        (c().*test.act)(nullptr);
        // Exact: a still movie is where it was put, in units of its own time scale.
        EXPECT_EQ(c().qtMovie->timeValue(), int64_t(test.to * kLongRate));
    }
    EXPECT_FALSE(c().isPlaying);  // skipping neither starts nor stops
}

TEST_F(Transport, GoToStartKeepsPlayingAndFindsMarkAWhileLooping) {
    select(0);
    c().playForward(nullptr);
    setSeconds(10.0);
    c().goToStart(nullptr);
    EXPECT_EQ(c().cueSlider->doubleValue(), 0.0);
    EXPECT_LT(seconds(), 1.0);  // back at the start, perhaps a few blocks on
    EXPECT_TRUE(c().isPlaying);
    EXPECT_GT(c().qtMovie->rate(), 0.0F);
    c().pause(nullptr);

    c().isLooping = true;
    c().markAarray[0] = 3 * kLongRate;
    setSeconds(10.0);
    c().goToStart(nullptr);
    EXPECT_EQ(c().qtMovie->timeValue(), 3 * kLongRate);

    // Looping with no row selected has no mark A to read: the start it is.
    c().playList->clearSelection();
    c().goToStart(nullptr);
    EXPECT_EQ(c().qtMovie->timeValue(), 0);
}

TEST_F(Transport, MovingTheSliderMovesTheMovieAndTheTimeCode) {
    select(0);
    c().playForward(nullptr);
    c().pause(nullptr);
    c().goToStart(nullptr);
    // The user moves the slider a page (a tenth of its range) with the keyboard.
    QTest::keyClick(c().cueSlider, Qt::Key_PageUp);
    EXPECT_EQ(c().qtMovie->timeValue(), 25 * kLongRate / 10);
    EXPECT_EQ(c().timecode->text(), QStringLiteral("0:00:02.50"));
    EXPECT_EQ(c().timeRemaining->text(), QStringLiteral("00:00:22"));

    // Looping between set marks the movie keeps its place; without mark B it follows.
    c().isLooping = true;
    c().markBset = true;
    QTest::keyClick(c().cueSlider, Qt::Key_PageUp);
    EXPECT_EQ(c().qtMovie->timeValue(), 25 * kLongRate / 10);
    c().markBset = false;
    QTest::keyClick(c().cueSlider, Qt::Key_PageUp);
    EXPECT_EQ(c().qtMovie->timeValue(), 25 * kLongRate * 3 / 10);

    // With no movie the slider goes back to 0.
    c().qtMovie.reset();
    c().quickTimeMovie = nullptr;
    QTest::keyClick(c().cueSlider, Qt::Key_PageUp);
    EXPECT_EQ(c().cueSlider->doubleValue(), 0.0);
}

// Go to start and the skips show the new place at once, also while the cue timer waits: paused,
// or stopped at the end of the track.
TEST_F(Transport, TheTimeFieldsFollowEveryMoveAtOnce) {
    select(0);
    c().playForward(nullptr);
    c().pause(nullptr);
    setSeconds(10.0);
    c().goToStart(nullptr);
    EXPECT_EQ(c().timecode->text(), QStringLiteral("0:00:00.00"));
    EXPECT_EQ(c().timeRemaining->text(), QStringLiteral("00:00:25"));
    c().skip10(nullptr);
    EXPECT_EQ(c().timecode->text(), QStringLiteral("0:00:10.00"));
    EXPECT_TRUE(notices().isEmpty());  // the dummy output is silent by choice, not missing
    EXPECT_EQ(c().cueSlider->doubleValue(), 10.0 * kLongRate);

    select(1);
    c().playForward(nullptr);
    ASSERT_EQ(c().loadedPath, path("short.wav"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !timerRunning(); }, kWaitMs));
    c().goToStart(nullptr);
    EXPECT_EQ(c().timecode->text(), QStringLiteral("0:00:00.00"));
    EXPECT_EQ(c().timeRemaining->text(), QStringLiteral("00:00:00"));  // 0.5 s, in whole seconds
    EXPECT_EQ(c().cueSlider->doubleValue(), 0.0);
    c().skip_10(nullptr);
    c().skip1(nullptr);
    EXPECT_EQ(c().timecode->text(), QStringLiteral("0:00:00.50"));
    EXPECT_EQ(c().cueSlider->doubleValue(), double(c().qtMovie->durationValue()));
}

TEST_F(Transport, TheCueTimerWaitsWhileADialogIsUp) {
    select(0);
    c().playForward(nullptr);
    ASSERT_TRUE(QTest::qWaitFor([this] { return c().cueSlider->doubleValue() > 0.0; }, kWaitMs));
    double whenUp = -1.0;
    double beforeClose = -1.0;
    rz::test::answerModal<QMessageBox>([&](QMessageBox* box) {
        whenUp = c().cueSlider->doubleValue();
        // Five ticks' worth, with the movie playing on underneath.
        QTimer::singleShot(500, box, [&, box] {
            beforeClose = c().cueSlider->doubleValue();
            box->accept();
        });
    });
    QMessageBox(QMessageBox::Information, QStringLiteral("Rehearza"), QStringLiteral("Wait"),
                QMessageBox::Ok, c().mainWindow)
        .exec();
    EXPECT_EQ(beforeClose, whenUp);
    EXPECT_GT(c().qtMovie->timeValue(), int64_t(whenUp));
    // Afterwards the ticks come again.
    EXPECT_TRUE(QTest::qWaitFor([&] { return c().cueSlider->doubleValue() > whenUp; }, kWaitMs));
}

TEST_F(Transport, TheButtonsAndMenuSendTheActions) {
    select(0);
    c().playForwardButton->click();
    EXPECT_TRUE(c().isPlaying);
    c().pauseButton->click();
    EXPECT_FALSE(c().isPlaying);
    c().playBackwardButton->click();
    EXPECT_EQ(images(), QStringLiteral("R"));
    // The menu's play/pause (Space) toggles; the format item shows and hides the format.
    auto* playPause = c().mainWindow->findChild<QAction*>(QStringLiteral("actionPlayPause"));
    ASSERT_NE(playPause, nullptr);
    playPause->trigger();
    EXPECT_FALSE(c().isPlaying);
    playPause->trigger();
    EXPECT_EQ(images(), QStringLiteral("F"));
    auto* format = c().mainWindow->findChild<QAction*>(QStringLiteral("actionTrackFormat"));
    ASSERT_NE(format, nullptr);
    const bool hidden = c().format->isHidden();
    format->trigger();
    EXPECT_EQ(c().format->isHidden(), !hidden);
}

}  // namespace
