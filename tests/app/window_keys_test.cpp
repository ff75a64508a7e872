// The keyboard across the windows: the menu's keys act from whichever window is in front, Tab
// and Ctrl+Tab go through every control of the main window in reading order and out of the play
// list, and Escape or Ctrl+W closes every window but the main one.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QMainWindow>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolBar>

#include "controller/playlist/play_list_model.h"
#include "record/audio_record.h"
#include "support/interface_fixture.h"
#include "support/media_fixtures.h"
#include "ui/float_slider.h"
#include "ui/notice.h"
#include "view/practice_view.h"

namespace {

// Each test calls start() first and then sends most keys to whatever focus() returns, so a key
// takes the road a real press would: to the focused control or, failing that, to the window in
// front.
class WindowKeys : public rz::test::InterfaceTest {
protected:
    // Brings the window in front with the keyboard's focus, as a click on it would.
    static void bringToFront(QWidget* window) {
        // Shown first, because a hidden window cannot become the active one; the wait follows
        // because activation comes through the window system some time after the call.
        window->show();
        window->raise();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window)) << window->objectName().toStdString();
    }
    static QWidget* focus() {
        // With no control focused, the key goes to the active window itself, since keyClick needs
        // some widget as its target.
        QWidget* widget = QApplication::focusWidget();
        return widget != nullptr ? widget : QApplication::activeWindow();
    }
    void addTwoTracks() {
        rz::test::makeTone(media_.file("one.wav"), 440, 2.0);
        rz::test::makeTone(media_.file("two.wav"), 660, 2.0);
        c().openFiles({QString::fromStdString(media_.file("one.wav")),
                       QString::fromStdString(media_.file("two.wav"))});
        ASSERT_EQ(c().playListModel->rowCount(), 2);
    }

    rz::test::TempDir media_;
};

TEST_F(WindowKeys, TheMenusKeysActFromEveryWindow) {
    start();
    bringToFront(c().mainWindow);
    auto* quit = c().mainWindow->findChild<QAction*>(QStringLiteral("actionQuit"));
    auto* faster = c().mainWindow->findChild<QAction*>(QStringLiteral("actionFaster"));
    ASSERT_NE(quit, nullptr);
    ASSERT_NE(faster, nullptr);
    QMessageBox* notice = rz::showNotice(c().mainWindow, QStringLiteral("A notice"), QString());
    const struct {
        const char* what;
        QWidget* window;
    } fronts[] = {
        {"a notice", notice},
        {"the Levels panel", c().audioLevelsPanel},
        {"the trainer", c().speedTrainerPanel},
        {"Preferences", c().prefsWindow},
    };
    for (const auto& front : fronts) {
        SCOPED_TRACE(front.what);
        bringToFront(front.window);
        // New spies for each window, so a count of 1 belongs to this window's key press and not to
        // the one before.
        QSignalSpy quitting(quit, &QAction::triggered);
        QSignalSpy speeding(faster, &QAction::triggered);
        QTest::keyClick(focus(), Qt::Key_Q, Qt::ControlModifier);
        EXPECT_EQ(quitting.count(), 1);
        QTest::keyClick(focus(), Qt::Key_Up, Qt::ControlModifier);
        EXPECT_EQ(speeding.count(), 1);
    }
}

TEST_F(WindowKeys, APlainKeyStaysWithTheControlThatHasTheFocusInAnotherWindow) {
    start();
    c().openPrefsWindow(nullptr);  // its boxes as the settings are
    bringToFront(c().prefsWindow);
    auto* playPause = c().mainWindow->findChild<QAction*>(QStringLiteral("actionPlayPause"));
    ASSERT_NE(playPause, nullptr);
    QSignalSpy playing(playPause, &QAction::triggered);
    QAbstractButton* box = c().audioLevelsPref;
    ASSERT_TRUE(box->isVisible());
    box->setFocus(Qt::TabFocusReason);
    // The box may start either way, so the test only asks that Space turned it over.
    const bool was = box->isChecked();
    QTest::keyClick(box, Qt::Key_Space);
    EXPECT_NE(box->isChecked(), was);
    EXPECT_EQ(playing.count(), 0);
    // Where no control holds it, as in the Levels panel, the key is the menu's.
    bringToFront(c().audioLevelsPanel);
    // The spy still stood at 0 after the press in Preferences, so a count of 1 comes from this
    // press alone.
    QTest::keyClick(focus(), Qt::Key_Space);
    EXPECT_EQ(playing.count(), 1);
}

TEST_F(WindowKeys, TabGoesThroughTheMainWindowInReadingOrderAndOutOfThePlayList) {
    start();
    addTwoTracks();
    bringToFront(c().mainWindow);
    QToolBar* toolbar = c().toolbar;
    QWidget* first = toolbar->widgetForAction(toolbar->actions().constFirst());
    first->setFocus(Qt::TabFocusReason);
    QList<QWidget*> visited{first};
    constexpr int kMostControls = 200;  // far more than the window holds
    for (int i = 0; i < kMostControls; ++i) {
        QTest::keyClick(focus(), Qt::Key_Tab);
        // Asked before the check below: the first control is already in the visited list, so
        // coming back to it would otherwise be reported as Tab being caught.
        if (focus() == first) {
            break;
        }
        // A control met twice before the first one comes round means that Tab goes round a smaller
        // ring, or does not leave a control at all.
        ASSERT_FALSE(visited.contains(focus()))
            << "Tab is caught at " << focus()->objectName().toStdString();
        visited.append(focus());
    }
    ASSERT_EQ(focus(), first) << "Tab never came round";
    // An unreached control gives -1, which is less than any real index and could let a comparison
    // below pass; the EXPECT_GE reports it.
    const auto at = [&](QWidget* widget) {
        const qsizetype index = visited.indexOf(widget);
        EXPECT_GE(index, 0) << widget->objectName().toStdString() << " is never reached";
        return index;
    };
    QWidget* addFiles = c().mainWindow->findChild<QWidget*>(QStringLiteral("addFilesButton"));
    // Compares places and not exact neighbours, so a control added between two of these does not
    // break the test.
    EXPECT_LT(at(toolbar->widgetForAction(toolbar->actions().constLast())),
              at(c().playForwardButton));
    EXPECT_LT(at(c().playForwardButton), at(c().speedSlider));
    EXPECT_LT(at(c().gainSlider), at(c().practiceView));
    EXPECT_LT(at(c().practiceView), at(c().loopList));
    EXPECT_LT(at(c().loopList), at(c().playList));
    EXPECT_LT(at(c().playList), at(addFiles));

    // Out of the play list each way, with and without Ctrl.
    const struct {
        // Shift+Tab normally arrives as Key_Backtab; with Ctrl+Shift both spellings are tried, and
        // both must go back to the loop list.
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QWidget* next;
    } steps[] = {
        {Qt::Key_Tab, Qt::NoModifier, addFiles},
        {Qt::Key_Backtab, Qt::ShiftModifier, c().loopList},
        {Qt::Key_Tab, Qt::ControlModifier, addFiles},
        {Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier, c().loopList},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, c().loopList},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(QKeySequence(step.key | step.modifiers).toString().toStdString());
        // The step before moved the focus away, so each one starts again from the play list, with
        // a row selected: a table may otherwise use Tab to go from cell to cell.
        c().playList->setFocus(Qt::TabFocusReason);
        c().playList->selectRow(0);
        QTest::keyClick(c().playList, step.key, step.modifiers);
        EXPECT_EQ(focus(), step.next) << focus()->objectName().toStdString();
    }
}

TEST_F(WindowKeys, EscapeAndControlWCloseEveryWindowButTheMainOne) {
    start();
    bringToFront(c().mainWindow);
    const QList<QWidget*> panels = {c().prefsWindow,
                                    c().audioLevelsPanel,
                                    c().speedTrainerPanel,
                                    c().aboutPanel,
                                    c().trackInfoWindow,
                                    c().audioRecordingWindow,
                                    interface().audioRecord().recordingWindow};
    // Each panel is closed by Escape in the first round and shown again by bringToFront for Ctrl+W
    // in the second, so seven panels make 14 closings.
    for (const QKeySequence& key :
         {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        for (QWidget* panel : panels) {
            SCOPED_TRACE(panel->objectName().toStdString() + " " + key.toString().toStdString());
            bringToFront(panel);
            QTest::keySequence(focus(), key);
            EXPECT_FALSE(panel->isVisible());
        }
    }
    // The keys went to the panels only; this shows that closing them left the main window open.
    EXPECT_TRUE(c().mainWindow->isVisible());
}

}  // namespace
