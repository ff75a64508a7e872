// The named loops and markers of a track in the real window, offscreen: a saved loop comes back
// after a restart and a rename of its file and is recalled from the list or by its digit key,
// markers are dropped where heard and jumped between, the list's keys rename and delete, and a
// damaged track database is set aside with a message while the player starts.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMessageBox>
#include <QTableView>
#include <QTest>

#include "support/interface_fixture.h"
#include "support/media_fixtures.h"

namespace {

using rz::media::QTMakeTime;
using rz::media::QTMakeTimeRange;
using rz::media::QTTime;

constexpr int kRate = 44100;
constexpr int kDeadlineMs = 60000;  // for any one wait; generous for sanitizer builds under load
// Each second of the steps fixture has its own pitch, so that its seconds differ.
constexpr double kStepHz[] = {300, 500, 700, 900};

class TrackMarksWindow : public rz::test::InterfaceTest {
protected:
    void SetUp() override { start(); }

    std::string fixture(const std::string& name) const { return dir_.file(name); }
    // Four seconds, one pitch a second.
    void makeSteps(const std::string& path) const {
        std::vector<std::string> argv{"sox"};
        for (int i = 0; i < 4; ++i) {
            const std::string step = fixture("step" + std::to_string(i) + ".wav");
            rz::test::makeTone(step, kStepHz[i], 1.0, kRate);
            argv.push_back(step);
        }
        argv.push_back(path);
        const auto made = rz::test::runTool(argv);
        ASSERT_EQ(made.exitCode, 0) << made.output;
    }
    void load(const std::string& path) {
        c().loadFile(QString::fromStdString(path), true);
        ASSERT_NE(c().qtMovie, nullptr);
        c().playList->selectRow(0);
    }
    QAction* action(const char* name) const {
        return c().mainWindow->findChild<QAction*>(QString::fromLatin1(name));
    }
    double heard() const {
        const QTTime t = c().qtMovie->currentTime();
        return double(t.timeValue) / t.timeScale;
    }
    void seekTo(double seconds) const {
        c().qtMovie->setCurrentTime(QTMakeTime(static_cast<int64_t>(seconds * kRate), kRate));
    }
    void saveLoopNamed(const QString& name) {
        rz::test::answerModal<QInputDialog>([name](QInputDialog* dialog) {
            dialog->setTextValue(name);
            dialog->accept();
        });
        action("actionSaveLoop")->trigger();
    }

    rz::test::TempDir dir_;
};

TEST_F(TrackMarksWindow, ASavedLoopComesBackAfterARestartAndARename) {
    makeSteps(fixture("song.wav"));
    load(fixture("song.wav"));
    seekTo(1.25);
    action("actionSetA")->trigger();
    seekTo(2.5);
    action("actionSetB")->trigger();
    saveLoopNamed(QStringLiteral("Chorus"));
    ASSERT_EQ(c().namedLoops.size(), 1);
    ASSERT_EQ(c().loopList->count(), 1);
    // To the hundredth of a second in the list, as in the fields.
    EXPECT_TRUE(c().loopList->item(0)->text().contains(QStringLiteral("00:00:01.25")))
        << c().loopList->item(0)->text().toStdString();
    EXPECT_EQ(c().loopIn->text(), QStringLiteral("00:00:01.25"));
    EXPECT_EQ(c().loopOut->text(), QStringLiteral("00:00:02.50"));
    const QByteArray listBefore = readFile(listFile());

    stop();
    ASSERT_TRUE(QFile::rename(QString::fromStdString(fixture("song.wav")),
                              QString::fromStdString(fixture("renamed.wav"))));
    start();
    load(fixture("renamed.wav"));
    ASSERT_EQ(c().namedLoops.size(), 1);
    EXPECT_EQ(c().namedLoops[0].name, QStringLiteral("Chorus"));
    // The marks start at the track's ends as before; the loop recalled from the list sets both
    // and switches the loop on.
    EXPECT_EQ(c().markAarray[0], 0);
    QRect row;
    ASSERT_TRUE(QTest::qWaitFor(  // once the list has laid its rows out
        [&] { return !(row = c().loopList->visualItemRect(c().loopList->item(0))).isEmpty(); },
        kDeadlineMs));
    // A double-click as the window system sends it: a click, then the second press.
    QTest::mouseClick(c().loopList->viewport(), Qt::LeftButton, {}, row.center());
    QTest::mouseDClick(c().loopList->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(c().markAarray[0], int64_t(1.25 * kRate));
    EXPECT_EQ(c().markBarray[0], int64_t(2.5 * kRate));
    EXPECT_TRUE(c().isLooping);
    EXPECT_TRUE(c().markBset);
    EXPECT_EQ(c().qtMovie->selection(), QTMakeTimeRange(QTMakeTime(int64_t(1.25 * kRate), kRate),
                                                        QTMakeTime(int64_t(1.25 * kRate), kRate)));
    // The play-list file knows nothing of the loops: it keeps its own form.
    EXPECT_FALSE(listBefore.contains("Chorus"));
}

TEST_F(TrackMarksWindow, MarkersAreDroppedWhereHeardAndJumpedBetween) {
    makeSteps(fixture("markers.wav"));
    load(fixture("markers.wav"));
    for (const double at : {3.0, 0.5, 1.5}) {
        seekTo(at);
        action("actionAddMarker")->trigger();
    }
    ASSERT_EQ(c().markers.size(), 3);
    EXPECT_EQ(c().markers[0].at, int64_t(0.5 * kRate));  // kept in the order of time
    EXPECT_EQ(c().loopList->count(), 3);

    seekTo(2.0);
    action("actionNextMarker")->trigger();
    EXPECT_DOUBLE_EQ(heard(), 3.0);
    action("actionNextMarker")->trigger();  // none after the last: it stays
    EXPECT_DOUBLE_EQ(heard(), 3.0);
    action("actionPreviousMarker")->trigger();
    EXPECT_DOUBLE_EQ(heard(), 1.5);
    action("actionPreviousMarker")->trigger();
    EXPECT_DOUBLE_EQ(heard(), 0.5);

    // A jump is a seek: while looping with B set it is ignored.
    seekTo(1.0);
    action("actionSetB")->trigger();
    action("actionLoop")->trigger();
    ASSERT_TRUE(c().isLooping && c().markBset);
    action("actionNextMarker")->trigger();
    EXPECT_DOUBLE_EQ(heard(), 1.0);

    // They come back with the track.
    stop();
    start();
    load(fixture("markers.wav"));
    EXPECT_EQ(c().markers.size(), 3);
}

TEST_F(TrackMarksWindow, F2AndDeleteRenameAndDeleteTheListsCurrentRow) {
    makeSteps(fixture("list-keys.wav"));
    load(fixture("list-keys.wav"));
    c().setPassage(int64_t(0.5 * kRate), int64_t(1.5 * kRate));
    saveLoopNamed(QStringLiteral("Verse"));
    for (const double at : {1.0, 2.0}) {
        seekTo(at);
        action("actionAddMarker")->trigger();
    }
    ASSERT_EQ(c().loopList->count(), 3);  // the loop, then the markers in the order of time
    c().mainWindow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(c().mainWindow));  // where the keys go
    const auto onRow = [this](int row) {
        c().loopList->setFocus();
        c().loopList->setCurrentRow(row);
    };

    onRow(2);
    rz::test::answerModal<QInputDialog>([](QInputDialog* dialog) {
        EXPECT_EQ(dialog->textValue(), QStringLiteral("Marker 2"));
        dialog->setTextValue(QStringLiteral("Solo"));
        dialog->accept();
    });
    QTest::keyClick(c().loopList, Qt::Key_F2);
    EXPECT_EQ(c().markers[1].name, QStringLiteral("Solo"));
    EXPECT_TRUE(c().loopList->item(2)->text().contains(QStringLiteral("Solo")));

    onRow(1);
    QTest::keyClick(c().loopList, Qt::Key_Delete);
    ASSERT_EQ(c().markers.size(), 1);
    EXPECT_EQ(c().markers[0].name, QStringLiteral("Solo"));
    onRow(0);
    QTest::keyClick(c().loopList, Qt::Key_Delete);
    EXPECT_TRUE(c().namedLoops.isEmpty());
    EXPECT_EQ(c().loopList->count(), 1);
    // Nothing chosen: the keys do nothing. The window's Delete, which removes the play list's
    // entry, never took any of them.
    c().loopList->clearSelection();
    QTest::keyClick(c().loopList, Qt::Key_Delete);
    EXPECT_EQ(c().markers.size(), 1);
    EXPECT_EQ(c().playList->model()->rowCount(), 1);

    // As kept in the database.
    stop();
    start();
    load(fixture("list-keys.wav"));
    ASSERT_EQ(c().markers.size(), 1);
    EXPECT_EQ(c().markers[0].name, QStringLiteral("Solo"));
    EXPECT_TRUE(c().namedLoops.isEmpty());
}

TEST_F(TrackMarksWindow, ADamagedDatabaseIsSetAsideWithAMessageAndThePlayerStarts) {
    stop();
    QDir().mkpath(home_.supportFolder());
    const QByteArray garbage = QByteArray("not a database at all ").repeated(500);
    writeFile(home_.supportFolder() + QStringLiteral("/Tracks.sqlite"), garbage);
    start();
    ASSERT_TRUE(c().mainWindow->isVisible());
    QMessageBox* notice = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            notice = c().mainWindow->findChild<QMessageBox*>(QStringLiteral("trackDatabaseNotice"));
            return notice != nullptr && notice->isVisible();
        },
        kDeadlineMs));
    EXPECT_TRUE(notice->text().contains(QStringLiteral("damaged"))) << notice->text().toStdString();
    const QStringList aside =
        QDir(home_.supportFolder()).entryList({QStringLiteral("Tracks.sqlite.set-aside-*")});
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(readFile(home_.supportFolder() + QLatin1Char('/') + aside[0]), garbage);
    notice->close();

    // The new database keeps what is saved now.
    makeSteps(fixture("after.wav"));
    load(fixture("after.wav"));
    action("actionAddMarker")->trigger();
    stop();
    start();
    load(fixture("after.wav"));
    EXPECT_EQ(c().markers.size(), 1);
}

TEST_F(TrackMarksWindow, TheDigitKeysRecallTheSavedLoopsInTheListsOrder) {
    const std::string path = fixture("steps-keys.wav");
    makeSteps(path);
    load(path);
    const int row = 0;
    c().setPassage(int64_t(0.5 * kRate), int64_t(1.5 * kRate));
    saveLoopNamed(QStringLiteral("First"));
    c().setPassage(int64_t(2.0 * kRate), int64_t(3.25 * kRate));
    saveLoopNamed(QStringLiteral("Second"));
    ASSERT_EQ(c().namedLoops.size(), 2);
    c().mainWindow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(c().mainWindow));  // where the keys go
    struct Case {
        Qt::Key key;
        int64_t a, b;
    };
    // A digit past the saved loops changes nothing: the marks stay those of the key before.
    for (const Case& k : {Case{Qt::Key_2, int64_t(2.0 * kRate), int64_t(3.25 * kRate)},
                          Case{Qt::Key_1, int64_t(0.5 * kRate), int64_t(1.5 * kRate)},
                          Case{Qt::Key_5, int64_t(0.5 * kRate), int64_t(1.5 * kRate)}}) {
        SCOPED_TRACE(QKeySequence(k.key).toString().toStdString());
        QTest::keySequence(c().mainWindow, QKeySequence(Qt::CTRL | k.key));
        EXPECT_EQ(c().markAarray[row], k.a);
        EXPECT_EQ(c().markBarray[row], k.b);
        EXPECT_TRUE(c().isLooping);
    }
    EXPECT_EQ(action("actionSavedLoop9")->shortcut(), QKeySequence(QStringLiteral("Ctrl+9")));
}

TEST_F(TrackMarksWindow, NextAndPreviousLoopStepThroughTheSavedLoops) {
    const std::string path = fixture("steps-next.wav");
    makeSteps(path);
    load(path);
    c().setPassage(int64_t(0.5 * kRate), int64_t(1.5 * kRate));
    saveLoopNamed(QStringLiteral("First"));
    c().setPassage(int64_t(2.0 * kRate), int64_t(3.25 * kRate));
    saveLoopNamed(QStringLiteral("Second"));
    c().setPassage(int64_t(1.0 * kRate), int64_t(2.0 * kRate));  // neither loop's passage
    struct Step {
        const char* item;
        int64_t a;  // where A is after it; B is that loop's end
    };
    // From no saved loop, Next takes the first; past either end the marks stay.
    for (const Step& step : {Step{"actionNextLoop", int64_t(0.5 * kRate)},
                             Step{"actionNextLoop", int64_t(2.0 * kRate)},
                             Step{"actionNextLoop", int64_t(2.0 * kRate)},
                             Step{"actionPreviousLoop", int64_t(0.5 * kRate)},
                             Step{"actionPreviousLoop", int64_t(0.5 * kRate)}}) {
        SCOPED_TRACE(step.item);
        action(step.item)->trigger();
        EXPECT_EQ(c().markAarray[0], step.a);
        EXPECT_TRUE(c().isLooping);
    }
    c().setPassage(int64_t(1.0 * kRate), int64_t(2.0 * kRate));
    action("actionPreviousLoop")->trigger();  // from no saved loop: the last
    EXPECT_EQ(c().markAarray[0], int64_t(2.0 * kRate));
    EXPECT_EQ(c().markBarray[0], int64_t(3.25 * kRate));
}

}  // namespace
