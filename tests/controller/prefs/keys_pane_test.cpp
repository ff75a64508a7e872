// The Keys pane through the real preferences window: a key pressed for an item is the item's
// key at once, a key another item has is refused until the user gives it anyway, the defaults
// come back, and the keys chosen are there at the next start.

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>

#include "controller/prefs/keys_pane.h"
#include "prefs_fixture.h"
#include "ui/key_capture.h"

namespace {

// Drives the Keys pane with clicks and key presses and checks the outcome in the menu action's
// shortcut, in the table's key column and, after a restart, in the actions of the new session. A
// test starts the player and opens the pane before it uses the helpers, since they look for
// widgets of the preferences window. A new key goes through the table's current row and then the
// capture button, and ends as taken, refused or given up. After stop() and start() the actions are
// looked up again by name, not kept from the session before.
class KeysPaneTest : public rz::test::PrefsTest {
protected:
    void openKeysPane() {
        choosePreferences();
        clickItem(c().keysToolbarItem);
        ASSERT_TRUE(c().keysPrefView->isVisible());
    }
    // A missing name is reported, but the null pointer is still returned; callers use the result
    // at once, so the name must be the action's exact object name.
    QAction* item(const char* name) const {
        auto* found = c().mainWindow->findChild<QAction*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QTreeWidget* table() const { return control<QTreeWidget>("keysTable"); }
    // The row of the item, found as the user finds it: by its menu and its text.
    QTreeWidgetItem* row(const QString& menu, const QString& text) const {
        // The tree is searched two levels deep: menus at the top, their items below. An item of a
        // submenu is no deeper node; its text carries the path, as in "Saved Loops ▸ Loop 3". The
        // menu test in the inner loop's condition skips the children of other menus.
        for (int m = 0; m < table()->topLevelItemCount(); ++m) {
            QTreeWidgetItem* top = table()->topLevelItem(m);
            for (int i = 0; top->text(0) == menu && i < top->childCount(); ++i) {
                if (top->child(i)->text(0) == text) {
                    return top->child(i);
                }
            }
        }
        ADD_FAILURE() << menu.toStdString() << " > " << text.toStdString();
        return nullptr;
    }
    // Chooses the row and presses `key` as its new key.
    void pressNewKey(QTreeWidgetItem* chosen, const QKeySequence& key) {
        // A failed ASSERT leaves this helper but not the test that called it, which runs on to its
        // own checks.
        ASSERT_NE(chosen, nullptr);
        // The capture works for the current row, so the row is chosen before the button is
        // clicked.
        table()->setCurrentItem(chosen);
        auto* capture = control<rz::KeyCapture>("keyCaptureButton");
        ASSERT_TRUE(capture->isEnabled());
        QTest::mouseClick(capture, Qt::LeftButton);
        ASSERT_TRUE(capture->isCapturing());
        // The key is sent to the button itself. One key ends the capture whatever comes of it: the
        // tests pass a free key, a key in use and Escape through here.
        QTest::keySequence(capture, key);
        EXPECT_FALSE(capture->isCapturing());
    }
    // Presses the key in the main window, as the user does to use it.
    void pressInMainWindow(const QKeySequence& key) {
        // Qt runs a window's shortcuts while that window is active, and the preferences window was
        // the last one used, so the main window must become active before the key is sent.
        c().mainWindow->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(c().mainWindow));
        QTest::keySequence(c().mainWindow, key);
    }
};

TEST_F(KeysPaneTest, ListsEveryMenuItemAPedalNeedsWithItsKey) {
    start();
    openKeysPane();
    struct Row {
        const char* menu;
        const char* text;
        const char* key;
    };
    for (const Row& r :
         {Row{"Controls", "Play / Pause", "Space"}, Row{"Controls", "Back 10 Seconds", "Ctrl+Left"},
          Row{"Controls", "Loop A to B", "Ctrl+L"}, Row{"Controls", "Previous Loop", "Ctrl+PgUp"},
          Row{"Controls", "Next Loop", "Ctrl+PgDown"}, Row{"Controls", "Set Mark A", "Ctrl+["},
          Row{"Controls", "Set Mark B", "Ctrl+]"}, Row{"Controls", "Add Marker", "M"},
          Row{"Controls", "Slower by 0.05", "Ctrl+Down"},
          Row{"Controls", "Faster by 0.05", "Ctrl+Up"},
          Row{"Controls", "Start or Stop the Speed Trainer", ""},
          Row{"Controls", "Saved Loops ▸ Loop 3", "Ctrl+3"},
          Row{"File", "Preferences…", "Ctrl+,"}}) {
        SCOPED_TRACE(r.text);
        // The menu texts hold "▸" and "…", hence UTF-8 here; the keys below are plain ASCII.
        QTreeWidgetItem* found = row(QString::fromUtf8(r.menu), QString::fromUtf8(r.text));
        ASSERT_NE(found, nullptr);
        // The keys are listed in portable form and converted to the native text the table shows.
        // An empty key gives an empty text, so the trainer's row must be there with nothing in its
        // key column.
        EXPECT_EQ(found->text(1),
                  QKeySequence(QString::fromLatin1(r.key)).toString(QKeySequence::NativeText));
    }
    // Every item of the menus has its row.
    for (QAction* action : rz::menuActions(c().mainWindow->menuBar())) {
        // Matching the end of the text finds submenu items too, whose rows have the submenu's name
        // in front: "Loop 3" ends "Saved Loops ▸ Loop 3". The search is recursive because the
        // items lie below the menu rows.
        EXPECT_FALSE(table()
                         ->findItems(rz::plainMenuText(action->text()),
                                     Qt::MatchEndsWith | Qt::MatchRecursive)
                         .isEmpty())
            << action->objectName().toStdString();
    }
}

TEST_F(KeysPaneTest, APressedKeyIsTheItemsKeyAtOnceAndKeptForTheNextStart) {
    start();
    openKeysPane();
    QAction* playPause = item("actionPlayPause");
    pressNewKey(row(QStringLiteral("Controls"), QStringLiteral("Play / Pause")),
                QKeySequence(Qt::Key_PageDown));  // what many pedals send
    EXPECT_EQ(playPause->shortcut(), QKeySequence(Qt::Key_PageDown));
    EXPECT_EQ(row(QStringLiteral("Controls"), QStringLiteral("Play / Pause"))->text(1),
              QKeySequence(Qt::Key_PageDown).toString(QKeySequence::NativeText));

    // The count goes to 1 with the new key and must still be 1 after Space, which shows that the
    // old key was replaced and not merely joined by another.
    QSignalSpy ran(playPause, &QAction::triggered);
    pressInMainWindow(QKeySequence(Qt::Key_PageDown));
    EXPECT_EQ(ran.count(), 1);
    pressInMainWindow(QKeySequence(Qt::Key_Space));  // its old key does nothing now
    EXPECT_EQ(ran.count(), 1);

    // An item given a key of the user's, and one cleared.
    pressNewKey(row(QStringLiteral("Controls"), QStringLiteral("Next Loop")),
                QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_N));
    // The clear button acts on the current row, so the row is chosen first.
    table()->setCurrentItem(row(QStringLiteral("Controls"), QStringLiteral("Add Marker")));
    QTest::mouseClick(control<QPushButton>("clearKeyButton"), Qt::LeftButton);
    EXPECT_TRUE(item("actionAddMarker")->shortcut().isEmpty());

    // Three cases must survive the restart: a changed key, a cleared key that stays empty instead
    // of going back to its default M, and the untouched Ctrl+L.
    stop();
    start();
    EXPECT_EQ(item("actionPlayPause")->shortcut(), QKeySequence(Qt::Key_PageDown));
    EXPECT_EQ(item("actionNextLoop")->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_N));
    EXPECT_TRUE(item("actionAddMarker")->shortcut().isEmpty());
    EXPECT_EQ(item("actionLoop")->shortcut(), QKeySequence(QStringLiteral("Ctrl+L")));
    // The pane has not been opened in this session, so the kept key must work from the start
    // alone.
    QSignalSpy ranAgain(item("actionNextLoop"), &QAction::triggered);
    pressInMainWindow(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_N));
    EXPECT_EQ(ranAgain.count(), 1);
}

TEST_F(KeysPaneTest, AKeyAnotherItemHasIsWarnedOfAndGivenOnlyWhenAsked) {
    start();
    openKeysPane();
    QAction* loop = item("actionLoop");
    QAction* playPause = item("actionPlayPause");
    auto* clash = control<QLabel>("keyClashLabel");
    auto* useAnyway = control<QPushButton>("useKeyAnywayButton");
    EXPECT_FALSE(clash->isVisible());

    // Space is still the key of Play / Pause, so the press is refused and both items keep what
    // they had.
    pressNewKey(row(QStringLiteral("Controls"), QStringLiteral("Loop A to B")),
                QKeySequence(Qt::Key_Space));
    EXPECT_TRUE(clash->isVisible());
    EXPECT_TRUE(clash->text().contains(QStringLiteral("Controls \u25b8 Play / Pause")))
        << clash->text().toStdString();
    EXPECT_EQ(loop->shortcut(), QKeySequence(QStringLiteral("Ctrl+L")));
    EXPECT_EQ(playPause->shortcut(), QKeySequence(Qt::Key_Space));

    // Choosing another row drops the question; asked again and given, the other loses it.
    table()->setCurrentItem(row(QStringLiteral("Controls"), QStringLiteral("Set Mark A")));
    // The refused key is dropped along with the question, so the clash has to be brought about
    // again before the button can give the key away.
    EXPECT_FALSE(clash->isVisible());
    pressNewKey(row(QStringLiteral("Controls"), QStringLiteral("Loop A to B")),
                QKeySequence(Qt::Key_Space));
    ASSERT_TRUE(useAnyway->isVisible());
    QTest::mouseClick(useAnyway, Qt::LeftButton);
    EXPECT_FALSE(clash->isVisible());
    // The key moves from one item to the other, so that Space does not end up on both; the loser
    // is left without a key, in the menu and in its row.
    EXPECT_EQ(loop->shortcut(), QKeySequence(Qt::Key_Space));
    EXPECT_TRUE(playPause->shortcut().isEmpty());
    EXPECT_TRUE(row(QStringLiteral("Controls"), QStringLiteral("Play / Pause"))->text(1).isEmpty());
}

TEST_F(KeysPaneTest, RestoringTheDefaultsUndoesEveryChoiceAndForgetsIt) {
    start();
    openKeysPane();
    // One item gets another key and one loses its key, so restoring has both kinds of change to
    // undo.
    pressNewKey(row(QStringLiteral("Controls"), QStringLiteral("Play / Pause")),
                QKeySequence(Qt::Key_F8));
    table()->setCurrentItem(row(QStringLiteral("Controls"), QStringLiteral("Loop A to B")));
    QTest::mouseClick(control<QPushButton>("clearKeyButton"), Qt::LeftButton);
    // Escape gives up waiting for a key and changes nothing.
    pressNewKey(row(QStringLiteral("Controls"), QStringLiteral("Set Mark A")),
                QKeySequence(Qt::Key_Escape));
    EXPECT_EQ(item("actionSetA")->shortcut(), QKeySequence(QStringLiteral("Ctrl+[")));

    QTest::mouseClick(control<QPushButton>("restoreKeysButton"), Qt::LeftButton);
    EXPECT_EQ(item("actionPlayPause")->shortcut(), QKeySequence(Qt::Key_Space));
    EXPECT_EQ(item("actionLoop")->shortcut(), QKeySequence(QStringLiteral("Ctrl+L")));
    EXPECT_EQ(row(QStringLiteral("Controls"), QStringLiteral("Loop A to B"))->text(1),
              QKeySequence(QStringLiteral("Ctrl+L")).toString(QKeySequence::NativeText));
    // storedInFile reads the file on disk, so pending settings are written out first. Null means
    // that the file has no line for the item: a restored default leaves no entry of its own
    // behind.
    QSettings().sync();
    EXPECT_TRUE(storedInFile("actionPlayPause").isNull());
    stop();
    start();
    EXPECT_EQ(item("actionPlayPause")->shortcut(), QKeySequence(Qt::Key_Space));
}

}  // namespace
