// The edits of a track's loops, markers, A and B in the real window, offscreen: the row renamed
// from the list stays current, Edit > Undo and Redo go back and forth over every kind of edit
// (and the track database follows), one marker a spot, and long names end in an ellipsis with
// the whole name in the row's tool tip.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <QAction>
#include <QInputDialog>
#include <QListWidget>
#include <QMainWindow>
#include <QTableView>
#include <QTest>

#include "support/interface_fixture.h"
#include "support/media_fixtures.h"

namespace {

using rz::media::QTMakeTime;

// Drives loops, markers, A and B through menu actions, list keys, dialogs and direct controller
// calls, then reads the result back from the controller's own lists. Each test begins with a
// four-second tone loaded and its row selected. The undo test takes a text snapshot after each
// edit and uses the snapshots as the expected result of each step back and forward. Marks are
// counted in units of this rate, so 2.5 seconds is 110250.
constexpr int kRate = 44100;

class MarkEdits : public rz::test::InterfaceTest {
protected:
    void SetUp() override {
        start();
        rz::test::makeTone(path_, 440, 4.0, kRate);
        load();
    }
    // Also called after a restart within a test. A failed assertion here leaves only this method,
    // so a test body that calls it would carry on.
    void load() {
        c().loadFile(QString::fromStdString(path_), true);
        ASSERT_NE(c().qtMovie, nullptr);
        c().playList->selectRow(0);
    }
    QAction* action(const char* name) const {
        return c().mainWindow->findChild<QAction*>(QString::fromLatin1(name));
    }
    void seekTo(double seconds) const {
        c().qtMovie->setCurrentTime(QTMakeTime(static_cast<int64_t>(seconds * kRate), kRate));
    }
    void saveLoopNamed(const QString& name) {
        // The answer is arranged before the trigger, because the trigger is what opens the dialog.
        // The name is captured by copy, so it does not depend on the caller's string.
        rz::test::answerModal<QInputDialog>([name](QInputDialog* dialog) {
            dialog->setTextValue(name);
            dialog->accept();
        });
        action("actionSaveLoop")->trigger();
    }
    void focusList() {
        c().mainWindow->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(c().mainWindow));  // where the keys go
        c().loopList->setFocus();
    }
    // What the user can see of the marks: the loops in order, the markers, A and B.
    QString state() const {
        // Loop ids are left out: two states are equal when names, bounds and order match, whatever
        // the ids are.
        QStringList parts;
        for (const rz::SavedLoop& l : c().namedLoops) {
            parts << QStringLiteral("loop %1 %2-%3").arg(l.name).arg(l.a).arg(l.b);
        }
        for (const rz::SavedMarker& m : c().markers) {
            parts << QStringLiteral("marker %1 %2").arg(m.name).arg(m.at);
        }
        parts << QStringLiteral("A %1 B %2").arg(c().markAarray[0]).arg(c().markBarray[0]);
        return parts.join(QStringLiteral("; "));
    }

    rz::test::TempDir dir_;
    // Built from dir_, so it must stay declared after it. The directory belongs to the test, so
    // the tone is still there when the window is restarted.
    const std::string path_ = dir_.file("song.wav");
};

TEST_F(MarkEdits, TheRowRenamedWithF2StaysCurrentAndDeleteTakesThatOne) {
    for (const char* name : {"Intro", "Verse", "Chorus"}) {
        saveLoopNamed(QString::fromLatin1(name));
    }
    focusList();
    // The middle of three rows, so that a choice falling back to the first or last row would show.
    c().loopList->setCurrentRow(1);
    rz::test::answerModal<QInputDialog>([](QInputDialog* dialog) {
        dialog->setTextValue(QStringLiteral("Bridge"));
        QTest::keyClick(dialog, Qt::Key_Return);
    });
    QTest::keyClick(c().loopList, Qt::Key_F2);
    ASSERT_EQ(c().namedLoops[1].name, QStringLiteral("Bridge"));
    EXPECT_EQ(c().loopList->currentRow(), 1);
    EXPECT_TRUE(c().loopList->currentItem()->isSelected());
    // No row is chosen again in between: the key acts on the row that the rename left current.
    QTest::keyClick(c().loopList, Qt::Key_Delete);
    ASSERT_EQ(c().namedLoops.size(), 2);
    EXPECT_EQ(c().namedLoops[0].name, QStringLiteral("Intro"));
    EXPECT_EQ(c().namedLoops[1].name, QStringLiteral("Chorus"));
    // The deleted row's place is left unchosen: a second Delete takes nothing.
    QTest::keyClick(c().loopList, Qt::Key_Delete);
    EXPECT_EQ(c().namedLoops.size(), 2);
}

TEST_F(MarkEdits, UndoAndRedoGoOverEveryEditBackAndForth) {
    EXPECT_FALSE(action("actionUndo")->isEnabled());
    EXPECT_EQ(action("actionUndo")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Z")));
    EXPECT_EQ(action("actionRedo")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+Z")));
    // The first entry is the state before any edit, so states[i] is what edit number i left
    // behind.
    QStringList states{state()};
    const auto edit = [&](const std::function<void()>& change) {
        change();
        // Two equal neighbours would let an undo that did nothing pass unnoticed. The assertion
        // leaves only this lambda, before the state is added.
        ASSERT_NE(state(), states.last()) << "the edit changed nothing";
        states << state();
    };
    edit([&] { seekTo(1.0), action("actionSetA")->trigger(); });
    edit([&] { seekTo(2.0), action("actionSetB")->trigger(); });
    edit([&] { saveLoopNamed(QStringLiteral("First")); });
    edit([&] { c().setPassage(int64_t(2.5 * kRate), int64_t(3.5 * kRate)); });
    edit([&] { saveLoopNamed(QStringLiteral("Second")); });
    // Swaps the two loops: Second is now at index 0 and First at index 1, which the later rename
    // and delete rely on.
    edit([&] { c().orderLoops({c().namedLoops[1].id, c().namedLoops[0].id}); });
    edit([&] { seekTo(0.5), action("actionAddMarker")->trigger(); });
    edit([&] { c().renameMarker(0, QStringLiteral("Solo")); });
    edit([&] { c().renameLoop(1, QStringLiteral("Renamed")); });
    edit([&] { c().deleteLoop(0); });
    edit([&] { c().deleteMarker(0); });
    // The loop left is the one saved over 1 to 2 seconds, while A and B stand at 2.5 and 3.5, so
    // recalling it is a visible change.
    edit([&] { c().recallLoop(0); });
    edit([&] { c().resetMarks(nullptr); });
    EXPECT_EQ(action("actionUndo")->text(), QStringLiteral("&Undo Reset A and B"));

    c().mainWindow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(c().mainWindow));
    // The last entry is the present state, so the walk starts one before it: 14 states take 13
    // undos.
    for (qsizetype i = states.size() - 2; i >= 0; --i) {
        QTest::keySequence(c().mainWindow, QKeySequence(QStringLiteral("Ctrl+Z")));
        EXPECT_EQ(state(), states[i]) << "undo to step " << i;
    }
    EXPECT_FALSE(action("actionUndo")->isEnabled());
    for (qsizetype i = 1; i < states.size(); ++i) {
        QTest::keySequence(c().mainWindow, QKeySequence(QStringLiteral("Ctrl+Shift+Z")));
        EXPECT_EQ(state(), states[i]) << "redo to step " << i;
    }
    // Back to the two loops and the marker, then as the database keeps them after a restart.
    for (int i = 0; i < 5; ++i) {
        // Five steps back from states[13] give states[8], just after the marker was renamed.
        action("actionUndo")->trigger();
    }
    // Taken before the restart, to compare with what is loaded afterwards.
    const QString kept = state();
    stop();
    start();
    load();
    // Cuts the text before A and B, so only loops and markers are compared.
    EXPECT_EQ(state().section(QStringLiteral("; A"), 0, 0),
              kept.section(QStringLiteral("; A"), 0, 0));
    EXPECT_FALSE(action("actionUndo")->isEnabled());  // another run, or another track: nothing
}

TEST_F(MarkEdits, OneMarkerASpot) {
    seekTo(1.5);
    for (int i = 0; i < 3; ++i) {
        action("actionAddMarker")->trigger();
    }
    EXPECT_EQ(c().markers.size(), 1);
    seekTo(1.6);
    action("actionAddMarker")->trigger();
    EXPECT_EQ(c().markers.size(), 2);
}

TEST_F(MarkEdits, ALongNameEndsInAnEllipsisWithTheWholeNameInItsToolTip) {
    const QString name = QStringLiteral("solo the second time round, with the long ending");
    saveLoopNamed(name);
    saveLoopNamed(QStringLiteral("Short"));
    const QListWidgetItem* row = c().loopList->item(0);
    EXPECT_TRUE(row->text().contains(QChar(0x2026))) << row->text().toStdString();
    EXPECT_EQ(row->toolTip(), name);
    const QFontMetrics metrics(c().loopList->font());
    // Only the row's first line is measured against the width of the list.
    EXPECT_LE(metrics.horizontalAdvance(row->text().section(QLatin1Char('\n'), 0, 0)),
              c().loopList->viewport()->width());
    EXPECT_TRUE(c().loopList->item(1)->text().contains(QStringLiteral("Short")));
    EXPECT_FALSE(c().loopList->item(1)->text().contains(QChar(0x2026)));
}

}  // namespace
