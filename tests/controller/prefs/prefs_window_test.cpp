// The preferences window: its toolbar of four panes, how it sizes itself around the pane
// shown, and the settings its controls show when it opens.

#include <gtest/gtest.h>

#include <optional>

#include <QAbstractButton>
#include <QLabel>

#include "controller/prefs/prefs_toolbar.h"
#include "prefs_fixture.h"
#include "ui/radio_matrix.h"

namespace {

using rz::test::PrefsTest;

// The order matters: the delegate test compares it as a whole list, and looks up the expected
// action by the same index, so GeneralItem at 0 must stay paired with generalToolbarItem.
const QStringList kItems = {QStringLiteral("GeneralItem"), QStringLiteral("UpdateItem"),
                            QStringLiteral("VolumeItem"), QStringLiteral("KeysItem")};

TEST_F(PrefsTest, ToolbarHasFourSelectableItemsEachShowingItsPane) {
    start();
    EXPECT_FALSE(c().prefsWindow->isVisible());
    const QList<QAction*> items = {c().generalToolbarItem, c().updateToolbarItem,
                                   c().audioDefaultToolbarItem, c().keysToolbarItem};
    EXPECT_EQ(c().prefsToolbar->actions(), items);
    EXPECT_EQ(c().generalToolbarItem->toolTip(),
              QStringLiteral("Turn on/off the audio level indicators."));
    EXPECT_EQ(c().updateToolbarItem->toolTip(),
              QStringLiteral("Turn on/off the automatic software update check."));
    EXPECT_EQ(c().audioDefaultToolbarItem->toolTip(),
              QStringLiteral("Set the audio level used when Rehearza starts up."));
    EXPECT_EQ(c().keysToolbarItem->toolTip(),
              QStringLiteral("Choose the keys and the MIDI pedals of the menu items."));
    // The General pane is already in place while the window is still hidden, so a pane counts as
    // shown here without being visible on screen.
    EXPECT_EQ(panesShown(), QList<QWidget*>{c().generalPrefView});

    choosePreferences();
    // QWidget::isVisible() is false for a child of a hidden window, so the visibility checks on
    // the panes below need the window open first.
    ASSERT_TRUE(c().prefsWindow->isVisible());
    // General comes last because it is the pane in place from the start; clicked first, it would
    // prove no switch. Here it has to replace the Keys pane.
    const struct {
        QAction* item;
        QWidget* pane;
    } clicks[] = {{c().updateToolbarItem, c().updatePrefView},
                  {c().audioDefaultToolbarItem, c().audioDefaultPrefView},
                  {c().keysToolbarItem, c().keysPrefView},
                  {c().generalToolbarItem, c().generalPrefView}};
    for (const auto& click : clicks) {
        clickItem(click.item);
        // Exactly one action is checked after a click: the clicked one must be on and the other
        // three off.
        for (QAction* item : items) {
            EXPECT_EQ(item->isChecked(), item == click.item) << item->objectName().toStdString();
        }
        EXPECT_EQ(panesShown(), QList<QWidget*>{click.pane});
        EXPECT_TRUE(click.pane->isVisible());
        // The panes put aside stay with the window, hidden.
        for (QWidget* other : {c().generalPrefView, c().updatePrefView, c().audioDefaultPrefView,
                               c().keysPrefView}) {
            // Visibility must match for each of the four panes, so a pane left on screen under the
            // new one fails here.
            EXPECT_EQ(other->isVisible(), other == click.pane);
            // QWidget::window() gives the top-level ancestor. A pane detached from its parent
            // would return itself, so this proves that a replaced pane still belongs to the
            // preferences window.
            EXPECT_EQ(other->window(), c().prefsWindow);
        }
    }
}

TEST_F(PrefsTest, DelegateAnswersOnlyThePreferencesToolbar) {
    start();
    QToolBar other;
    using Lists = std::optional<QStringList> (RZController::*)(const QToolBar*) const;
    // The three queries share one signature, so a member pointer runs the same two checks on each.
    // They differ in purpose but must all give the full list in the same order.
    for (Lists list : {&RZController::toolbarDefaultItemIdentifiers,
                       &RZController::toolbarAllowedItemIdentifiers,
                       &RZController::toolbarSelectableItemIdentifiers}) {
        EXPECT_EQ((c().*list)(c().prefsToolbar), kItems);
        // std::nullopt differs from an empty list: the delegate declines to answer for a toolbar
        // that is not its own, rather than saying that it has no items.
        EXPECT_EQ((c().*list)(&other), std::nullopt);
    }
    const QAction* expected[] = {c().generalToolbarItem, c().updateToolbarItem,
                                 c().audioDefaultToolbarItem, c().keysToolbarItem};
    for (int i = 0; i < 4; ++i) {
        // The inserting flag must not change the answer: the same action comes back for true and
        // for false, not a fresh copy.
        for (bool inserting : {true, false}) {
            EXPECT_EQ(c().itemForItemIdentifier(c().prefsToolbar, kItems[i], inserting),
                      expected[i]);
            EXPECT_EQ(c().itemForItemIdentifier(&other, kItems[i], inserting), nullptr);
        }
    }
    // Identifiers are matched with their case, so "generalitem" does not find GeneralItem.
    EXPECT_EQ(c().itemForItemIdentifier(c().prefsToolbar, QStringLiteral("generalitem"), true),
              nullptr);

    // Another toolbar filled from the same delegate stays empty.
    rz::loadToolbarItems(&other, c());
    EXPECT_TRUE(other.actions().isEmpty());
}

TEST_F(PrefsTest, AnItemOfAnotherIdentifierIsLeftAsItIs) {
    start();
    QAction foreign(QStringLiteral("Elsewhere"));
    // This name is not in kItems, so toolbarWillAddItem must neither replace the tool tip nor tie
    // the action to a pane.
    foreign.setObjectName(QStringLiteral("OtherItem"));
    foreign.setToolTip(QStringLiteral("its own"));
    c().toolbarWillAddItem(&foreign);
    EXPECT_EQ(foreign.toolTip(), QStringLiteral("its own"));
    choosePreferences();
    // Triggering shows whether a pane switch was connected: the General pane, in place since the
    // start, has to remain.
    foreign.trigger();
    EXPECT_EQ(panesShown(), QList<QWidget*>{c().generalPrefView});
}

TEST_F(PrefsTest, WindowKeepsItsTopLeftCornerAndIsItsPanePlus78PointsTall) {
    start();
    // The clicks below rely on General being taller than Update. With equal heights the window
    // would not have to shrink or grow, and the corner would hold trivially.
    ASSERT_GT(c().generalPrefView->height(), c().updatePrefView->height())
        << "the panes no longer show a tall-to-short switch";
    // Start-up put the General pane in without animation.
    EXPECT_EQ(c().prefsWindow->size(),
              QSize(c().generalPrefView->width(), c().generalPrefView->height() + 78));
    choosePreferences();
    // A corner away from the origin, so that a resize which put the window back at 0,0 would be
    // noticed. Only the position changes here; the size is kept.
    const QPoint corner(140, 90);
    c().prefsWindow->setGeometry(QRect(corner, c().prefsWindow->size()));

    const struct {
        QAction* item;
        QWidget* pane;
    } clicks[] = {
        {c().updateToolbarItem, c().updatePrefView},    // tall to short
        {c().generalToolbarItem, c().generalPrefView},  // short to tall
        {c().generalToolbarItem, c().generalPrefView},  // the same again: stays
        {c().audioDefaultToolbarItem, c().audioDefaultPrefView},
    };
    for (const auto& click : clicks) {
        // Taken before the click, because the click starts the change of frame. From the second
        // round on it is the frame the previous round waited for.
        const QRect before = c().prefsWindow->geometry();
        clickItem(click.item);
        const QRect after(corner, QSize(click.pane->width(), click.pane->height() + 78));
        // A click animates the frame, so the final one is awaited. An assertion, because going on
        // with a frame still off target would spoil the next round's starting point. For the
        // repeated General click the target equals the frame before it.
        ASSERT_TRUE(frameBecomes(after))
            << click.pane->objectName().toStdString() << ": the frame stayed at "
            << c().prefsWindow->geometry().height() << " high";
        // The bottom edge moves by the difference of the two panes' heights.
        EXPECT_EQ(after.bottom() - before.bottom(), after.height() - before.height());
        // The whole pane shows, below the toolbar and inside the window.
        const QRect pane(click.pane->mapTo(c().prefsWindow, QPoint(0, 0)), click.pane->size());
        // The pane's rectangle was mapped to window coordinates, since its own position is
        // relative to its parent.
        EXPECT_GE(pane.top(), c().prefsToolbar->geometry().bottom());
        EXPECT_TRUE(c().prefsWindow->rect().contains(pane))
            << "the pane reaches " << pane.bottom() << " in a window " << c().prefsWindow->height()
            << " high";
    }

    // Without animation the frame is there at once.
    c().setActivePrefView(c().updatePrefView, false);
    // Compared directly, with no waiting. The audio pane was shown last, so this is a real switch,
    // and the corner must hold without animation too.
    EXPECT_EQ(c().prefsWindow->geometry(),
              QRect(corner, QSize(c().updatePrefView->width(), c().updatePrefView->height() + 78)));
    EXPECT_EQ(panesShown(), QList<QWidget*>{c().updatePrefView});
}

TEST_F(PrefsTest, OpensWithItsControlsSetFromTheSettings) {
    // Tags 0 to 3 are the selectable colours. Stored 5, 7 and -1 match none and fall back to 0,
    // while "blue" becomes 0 already when read as an integer. With nothing stored, both boxes
    // count as on.
    const struct {
        const char* name;
        QVariant updateCheck;  // invalid: no stored value
        QVariant audioLevels;
        QVariant textColor;
        bool updateBox;
        bool levelsBox;
        int selectedTag;
    } cases[] = {
        {"nothing stored", {}, {}, {}, true, true, 0},
        {"both off", false, false, 2, false, false, 2},
        {"both on", true, true, 1, true, true, 1},
        {"green", {}, {}, 3, true, true, 3},
        {"5 colours green, selects cyan", {}, {}, 5, true, true, 0},
        {"7", {}, {}, 7, true, true, 0},
        {"negative", {}, {}, -1, true, true, 0},
        {"not a number", {}, {}, QStringLiteral("blue"), true, true, 0},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        for (const char* key : {"SoftwareUpdateCheck", "TextColor"}) {
            // The rounds share one settings store, so values of the round before must go first.
            // AudioLevels needs no removal, as it is written in each round below.
            QSettings().remove(QString::fromLatin1(key));
        }
        // A QVariant holding false is still valid, so "both off" stores false, while {} leaves the
        // key absent.
        if (item.updateCheck.isValid()) {
            store("SoftwareUpdateCheck", item.updateCheck);
        }
        if (item.textColor.isValid()) {
            store("TextColor", item.textColor);
        }
        store("AudioLevels", item.audioLevels.isValid() ? item.audioLevels : true);
        start();
        if (!item.audioLevels.isValid()) {
            // The first start stores "on"; only a store emptied since leaves the key absent.
            c().prefs->remove(QStringLiteral("AudioLevels"));
        }
        // Opening shows what is stored, not what the controls showed before.
        c().autoCheckForUpdatesPref->setChecked(!item.updateBox);
        c().audioLevelsPref->setChecked(!item.levelsBox);
        // Starts the matrix on a tag other than the expected one: 1 when 0, 2 or 3 is expected,
        // and 2 when 1 is. Opening then has to move the selection for the check to pass.
        c().colorMatrix->selectCellWithTag(item.selectedTag == 1 ? 2 : 1);

        choosePreferences();
        EXPECT_TRUE(c().prefsWindow->isVisible());
        EXPECT_EQ(c().autoCheckForUpdatesPref->isChecked(), item.updateBox);
        EXPECT_EQ(c().audioLevelsPref->isChecked(), item.levelsBox);
        EXPECT_EQ(c().colorMatrix->selectedTag(), item.selectedTag);
        stop();
    }
}

TEST_F(PrefsTest, SecondOpenHidesTheWindowAndLeavesItsControlsAndPane) {
    start();
    choosePreferences();
    ASSERT_TRUE(c().prefsWindow->isVisible());
    EXPECT_TRUE(c().autoCheckForUpdatesPref->isChecked());
    clickItem(c().audioDefaultToolbarItem);
    const QRect frame(
        c().prefsWindow->geometry().topLeft(),
        QSize(c().audioDefaultPrefView->width(), c().audioDefaultPrefView->height() + 78));
    // Waits for the resize to finish, so that the frame compared at the end is the settled one and
    // not a step of the animation.
    ASSERT_TRUE(frameBecomes(frame));

    // Changed behind the window's back: the box still shows on, which makes it visible whether an
    // open or a hide reads the settings.
    store("SoftwareUpdateCheck", false);
    choosePreferences();
    EXPECT_FALSE(c().prefsWindow->isVisible());
    // Still on although false is stored: the choice that hides the window does not refresh the
    // controls.
    EXPECT_TRUE(c().autoCheckForUpdatesPref->isChecked());

    // Shown again: the settings are read afresh, the pane is the one it was hidden with.
    choosePreferences();
    EXPECT_TRUE(c().prefsWindow->isVisible());
    EXPECT_FALSE(c().autoCheckForUpdatesPref->isChecked());
    EXPECT_EQ(panesShown(), QList<QWidget*>{c().audioDefaultPrefView});
    EXPECT_TRUE(c().audioDefaultToolbarItem->isChecked());
    EXPECT_EQ(c().prefsWindow->geometry(), frame);
}

// The chosen pane lives only as long as the run. It survives hiding the window, as the test before
// shows, but not a stop and a new start, and the checked toolbar item goes back to General with
// it.
TEST_F(PrefsTest, EveryStartShowsTheGeneralPane) {
    start();
    choosePreferences();
    clickItem(c().updateToolbarItem);
    stop();
    start();
    EXPECT_EQ(panesShown(), QList<QWidget*>{c().generalPrefView});
    EXPECT_TRUE(c().generalToolbarItem->isChecked());
    EXPECT_FALSE(c().updateToolbarItem->isChecked());
}

}  // namespace
