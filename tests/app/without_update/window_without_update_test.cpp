// The window of a build without the update check: no Update pane, item or setting in the
// preferences, no menu item that asks the server, and a check asked for by name does nothing.
// This program is linked without the update library, so a road to the updater would not link.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "support/interface_fixture.h"

namespace {

using rz::test::InterfaceTest;

QList<QAction*> actionsSending(const QList<QWidget*>& windows, const QString& selector) {
    QList<QAction*> found;
    for (QWidget* window : windows) {
        for (QAction* action : window->findChildren<QAction*>()) {
            if (action->property("action").toString() == selector) {
                found.append(action);
            }
        }
    }
    return found;
}

TEST_F(InterfaceTest, PreferencesHaveNoUpdatePaneAndNothingAsksTheServer) {
    ASSERT_NO_THROW(start());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(c().startUpdateCheck);
    EXPECT_EQ(c().updateToolbarItem, nullptr);
    EXPECT_EQ(c().updatePrefView, nullptr);
    EXPECT_EQ(c().autoCheckForUpdatesPref, nullptr);
    for (QWidget* window : interface().windows()) {
        for (const char* name : {"updatePrefView", "autoCheckForUpdatesPref"}) {
            EXPECT_EQ(window->findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
        }
    }
    for (const char* selector : {"checkSoftwareUpdate:", "toggleSoftwareUpdateCheck:"}) {
        EXPECT_TRUE(actionsSending(interface().windows(), QString::fromLatin1(selector)).isEmpty())
            << selector;
        EXPECT_FALSE(interface().actionTable().contains(QString::fromLatin1(selector)));
        EXPECT_FALSE(interface().unansweredActions().contains(QString::fromLatin1(selector)));
    }

    // The preferences: three items, each showing its pane.
    const QList<QAction*> items = {c().generalToolbarItem, c().audioDefaultToolbarItem,
                                   c().keysToolbarItem};
    EXPECT_EQ(c().prefsToolbar->actions(), items);
    c().openPrefsWindow(nullptr);
    ASSERT_TRUE(c().prefsWindow->isVisible());
    for (const auto& [item, pane] :
         {std::pair{c().audioDefaultToolbarItem, c().audioDefaultPrefView},
          std::pair{c().generalToolbarItem, c().generalPrefView}}) {
        auto* button = qobject_cast<QToolButton*>(c().prefsToolbar->widgetForAction(item));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(pane->isVisible()) << item->objectName().toStdString();
    }

    // Asked for by name (as the action table of an older interface file would), the check
    // opens no panel.
    const QWidgetList before = QApplication::topLevelWidgets();
    c().checkSoftwareUpdate(nullptr);
    c().toggleSoftwareUpdateCheck(nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::topLevelWidgets(), before);
    EXPECT_FALSE(c().prefs->contains(QStringLiteral("SoftwareUpdateCheck")));
}

}  // namespace
