// The named loops and the markers on the practice view in the real window, offscreen: loops
// that overlap go on rows of their own, a long name is cut short with its whole name in the
// tool tip, a loop drags whole and by an edge and its menu edits it, each edit undone by Edit >
// Undo; markers at one spot share a flag; the view follows a playing playhead without a jump;
// and View > Practice View gives it a window of its own, with its zoom keys.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QInputDialog>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include "support/interface_fixture.h"
#include "support/media_fixtures.h"
#include "view/loop_lane.h"
#include "view/marker_lane.h"
#include "view/practice_view.h"
#include "view/practice_window.h"

namespace {

constexpr int kRate = 44100;

class PracticeViewTest : public rz::test::InterfaceTest {
protected:
    void SetUp() override {
        start();
        c().mainWindow->resize(1000, 820);
        rz::test::makeTone(dir_.file("tone.wav"), 440, 8.0, kRate);
        c().loadFile(QString::fromStdString(dir_.file("tone.wav")), true);
        ASSERT_NE(c().qtMovie, nullptr);
        c().playList->selectRow(0);
        QCoreApplication::processEvents();
    }
    QAction* action(const char* name) const {
        return c().mainWindow->findChild<QAction*>(QString::fromLatin1(name));
    }
    void saveLoop(const QString& name, double a, double b) {
        c().setPassage(static_cast<int64_t>(a * kRate), static_cast<int64_t>(b * kRate));
        rz::test::answerModal<QInputDialog>([name](QInputDialog* dialog) {
            dialog->setTextValue(name);
            dialog->accept();
        });
        action("actionSaveLoop")->trigger();
    }
    rz::LoopLane& lane() const { return *c().practiceView->loopLane(); }
    double framesPerPixel() const { return c().practiceView->range().framesPerPixel(); }
    // Chooses `text` in the loop's menu at `at`, as a right-click and a click do.
    void chooseInMenu(QPoint at, const QString& text) {
        QTimer::singleShot(0, [text] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            for (QAction* item : menu->actions()) {
                if (item->text() == text) {
                    item->trigger();
                }
            }
            menu->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, lane().mapToGlobal(at));
        QCoreApplication::sendEvent(&lane(), &event);
    }

    rz::test::TempDir dir_;
};

TEST_F(PracticeViewTest, OverlappingLoopsStackAndALongNameIsCutShortWithItsWholeNameInTheTip) {
    const QString longName = QStringLiteral("solo transcription, second chorus, slow");
    saveLoop(QStringLiteral("Verse"), 1, 3);
    saveLoop(longName, 2, 2.6);
    saveLoop(QStringLiteral("Bridge"), 4, 6);
    saveLoop(QStringLiteral("Outro"), 6, 7);
    QCoreApplication::processEvents();
    ASSERT_EQ(c().namedLoops.size(), 4);
    // The second lies over the first: a row of its own; the rest fit on the first row.
    EXPECT_EQ(lane().rows(), 2);
    EXPECT_EQ(lane().height(), 2 * rz::LoopLane::kRowHeight);
    EXPECT_EQ(lane().rowOf(0), 0);
    EXPECT_EQ(lane().rowOf(1), 1);
    EXPECT_EQ(lane().rowOf(2), 0);
    EXPECT_EQ(lane().rowOf(3), 0);
    for (int i = 0; i < 4; ++i) {
        for (int j = i + 1; j < 4; ++j) {
            EXPECT_FALSE(lane().regionOf(i).intersects(lane().regionOf(j))) << i << " / " << j;
        }
    }
    // Cut short to its region, its whole name in the tool tip.
    const QString shown = lane().shownName(1);
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_LE(lane().fontMetrics().horizontalAdvance(shown), lane().regionOf(1).width());
    EXPECT_EQ(lane().shownName(0), QStringLiteral("Verse"));
    const QPoint over = lane().regionOf(1).center();
    QHelpEvent tip(QEvent::ToolTip, over, lane().mapToGlobal(over));
    QCoreApplication::sendEvent(&lane(), &tip);
    EXPECT_EQ(QToolTip::text(), longName);
}

TEST_F(PracticeViewTest, ALoopDragsWholeAndByAnEdgeItsMenuEditsItAndUndoPutsItBack) {
    saveLoop(QStringLiteral("Verse"), 2, 4);
    QCoreApplication::processEvents();
    const double perPixel = framesPerPixel();
    const int second = static_cast<int>(std::lround(kRate / perPixel));
    const auto loop = [this] { return c().namedLoops.value(0); };

    // Taken by its middle, a second later: both ends move and its length stays.
    QPoint middle = lane().regionOf(0).center();
    QTest::mousePress(&lane(), Qt::LeftButton, {}, middle);
    QTest::mouseMove(&lane(), middle + QPoint(second / 2, 0));
    QTest::mouseRelease(&lane(), Qt::LeftButton, {}, middle + QPoint(second, 0));
    EXPECT_NEAR(double(loop().a), 3.0 * kRate, perPixel);
    EXPECT_EQ(loop().b - loop().a, 2 * kRate);
    EXPECT_EQ(loop().name, QStringLiteral("Verse"));
    action("actionUndo")->trigger();
    EXPECT_EQ(loop().a, 2 * kRate);
    EXPECT_EQ(loop().b, 4 * kRate);

    // Taken by its end: B alone moves.
    const QRect region = lane().regionOf(0);
    const QPoint end(region.right(), region.center().y());
    QTest::mousePress(&lane(), Qt::LeftButton, {}, end);
    QTest::mouseMove(&lane(), end + QPoint(second / 2, 0));
    QTest::mouseRelease(&lane(), Qt::LeftButton, {}, end + QPoint(second, 0));
    EXPECT_EQ(loop().a, 2 * kRate);
    EXPECT_NEAR(double(loop().b), 5.0 * kRate, 2 * perPixel);
    action("actionUndo")->trigger();
    EXPECT_EQ(loop().b, 4 * kRate);

    // A double-click plays it from A, looping.
    middle = lane().regionOf(0).center();
    QTest::mouseDClick(&lane(), Qt::LeftButton, {}, middle);
    EXPECT_TRUE(c().isLooping);
    EXPECT_TRUE(c().isPlaying);
    EXPECT_EQ(c().markAarray[0], 2 * kRate);
    EXPECT_EQ(c().markBarray[0], 4 * kRate);
    c().pause(nullptr);

    // Its menu renames and deletes it; Undo brings each back.
    rz::test::answerModal<QInputDialog>([](QInputDialog* dialog) {
        dialog->setTextValue(QStringLiteral("Chorus"));
        dialog->accept();
    });
    chooseInMenu(middle, QStringLiteral("Rename\u2026"));
    EXPECT_EQ(loop().name, QStringLiteral("Chorus"));
    chooseInMenu(middle, QStringLiteral("Delete"));
    EXPECT_TRUE(c().namedLoops.isEmpty());
    action("actionUndo")->trigger();
    ASSERT_EQ(c().namedLoops.size(), 1);
    EXPECT_EQ(loop().name, QStringLiteral("Chorus"));
    action("actionUndo")->trigger();
    EXPECT_EQ(loop().name, QStringLiteral("Verse"));
}

TEST_F(PracticeViewTest, MarkersAtOneSpotShareOneFlagThatNamesThemAll) {
    // Three spots 20 ms apart: two pixels each with the whole track in view.
    int64_t at = kRate;
    for (const char* name : {"Intro", "Count", "Pickup"}) {
        c().qtMovie->setTimeValue(at);
        action("actionAddMarker")->trigger();
        c().renameMarker(static_cast<int>(c().markers.size()) - 1, QString::fromLatin1(name));
        at += kRate * 2 / 100;
    }
    c().qtMovie->setTimeValue(5 * kRate);
    action("actionAddMarker")->trigger();
    QCoreApplication::processEvents();
    const rz::MarkerLane& markers = *c().practiceView->markerLane();
    const QList<rz::MarkerLane::Flag> flags = markers.flags();
    ASSERT_EQ(flags.size(), 2);
    EXPECT_EQ(flags[0].markers.size(), 3);
    EXPECT_TRUE(flags[0].text.contains(QStringLiteral("(3)"))) << flags[0].text.toStdString();
    EXPECT_EQ(flags[1].markers.size(), 1);
}

// The view zoomed to four seconds across while a playhead moves on at 1x a frame at a time:
// the view glides after it, never moving more in a frame than the playhead did plus a few
// pixels, in either follow mode.
TEST_F(PracticeViewTest, TheViewFollowsAPlayingPlayheadWithoutAJump) {
    rz::PracticeView& view = *c().practiceView;
    int64_t at = 0;
    view.setPlayheadSource([&at] { return rz::ViewPlayhead{at, 1}; });
    for (const rz::FollowMode mode : {rz::FollowMode::kKeepCentred, rz::FollowMode::kPageByPage}) {
        view.setFollowMode(mode);
        at = 0;
        view.refresh();
        view.state().showSpan(0, 4.0 * kRate);
        view.setFollowing(true);
        const double perPixel = view.range().framesPerPixel();
        constexpr int64_t kFrame = kRate / 30;
        double largest = 0;
        bool lost = false;
        while (at + kFrame < 8 * kRate) {
            const double before = view.range().start();
            at += kFrame;
            view.refresh();
            largest = std::max(largest, std::abs(view.range().start() - before) / perPixel);
            lost = lost || !view.range().shows(at);
        }
        EXPECT_LE(largest, kFrame / perPixel + rz::ViewFollow::kCatchUpPixels + 1);
        EXPECT_GT(view.range().start(), 2.0 * kRate);  // it did follow
        EXPECT_FALSE(lost);
    }
}

TEST_F(PracticeViewTest, ViewPracticeViewGivesItAWindowOfItsOwnAndClosingItBringsItBack) {
    rz::PracticeView* view = c().practiceView;
    QAction* item = action("practiceViewMenuItem");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+P")));
    item->trigger();
    rz::PracticeWindow* window = c().practiceWindow;
    ASSERT_TRUE(window->isVisible());
    EXPECT_TRUE(item->isChecked());
    EXPECT_EQ(view->window(), window);
    // It grows with its window, and goes full screen.
    window->resize(1400, 800);
    QCoreApplication::processEvents();
    EXPECT_GT(view->width(), 1300);
    EXPECT_GT(view->height(), 700);
    window->toggleFullScreen();
    EXPECT_TRUE(window->isFullScreen());
    window->toggleFullScreen();
    // The View menu's plain keys act on it there, even while it has the keyboard's focus.
    const double whole = view->range().span();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Plus);
    EXPECT_NEAR(view->range().span(), whole / 2, view->range().framesPerPixel());
    action("actionZoomOut")->trigger();
    EXPECT_TRUE(view->range().isWhole());
    // Closed, the view is back in the main window, as it was.
    window->close();
    EXPECT_FALSE(item->isChecked());
    EXPECT_EQ(view->window(), c().mainWindow);
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(c().waveformPanel->layout()->indexOf(view), 0);
}

TEST_F(PracticeViewTest, ZoomToLoopShowsThePassageAndFollowCanBeSwitchedOff) {
    QAction* follow = action("followMenuItem");
    ASSERT_TRUE(follow->isChecked());
    c().setPassage(2 * kRate, 3 * kRate);
    action("actionZoomToLoop")->trigger();
    const rz::ViewRange& range = c().practiceView->range();
    EXPECT_LE(range.start(), 2.0 * kRate);
    EXPECT_GE(range.start() + range.span(), 3.0 * kRate);
    EXPECT_LT(range.span(), 1.5 * kRate);  // the passage and a little room
    // The playhead at the start is out of view now: it is not followed until asked again.
    EXPECT_FALSE(follow->isChecked());
    follow->trigger();
    EXPECT_TRUE(c().practiceView->following());
    EXPECT_TRUE(range.shows(0));
    follow->trigger();
    EXPECT_FALSE(c().practiceView->following());
    action("pageByPageMenuItem")->trigger();
    EXPECT_EQ(c().practiceView->state().follow().mode(), rz::FollowMode::kPageByPage);
    EXPECT_FALSE(action("keepCentredMenuItem")->isChecked());
}

}  // namespace
