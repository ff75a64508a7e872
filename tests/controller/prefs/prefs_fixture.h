#pragma once

// The real player with its preferences window: opened from the main window's menu, its
// toolbar and controls clicked as the user clicks them.

#include <gtest/gtest.h>

#include <QAction>
#include <QMainWindow>
#include <QSettings>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "support/interface_fixture.h"

namespace rz::test {

// A pane switch animates for a fifth of a second; the rest is room for a loaded machine
// running the sanitizer build.
inline constexpr int kPrefsWaitMs = 10000;

class PrefsTest : public InterfaceTest {
protected:
    // The menu item "Preferences…" of the main window.
    void choosePreferences() {
        auto* item = c().mainWindow->findChild<QAction*>(QStringLiteral("actionPreferences"));
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->isEnabled());
        item->trigger();
    }

    void clickItem(QAction* item) {
        auto* button = qobject_cast<QToolButton*>(c().prefsToolbar->widgetForAction(item));
        ASSERT_NE(button, nullptr) << item->objectName().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }

    template <typename T>
    T* control(const char* name) const {
        auto* found = c().prefsWindow->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // The panes the holder carries.
    QList<QWidget*> panesShown() const {
        return c().activePrefContentView->findChildren<QWidget*>(QString(),
                                                                 Qt::FindDirectChildrenOnly);
    }

    bool frameBecomes(const QRect& frame) const {
        return QTest::qWaitFor([&] { return c().prefsWindow->geometry() == frame; }, kPrefsWaitMs);
    }

    // The value of a key as the settings file of the private home spells it, read from the
    // disk rather than through the store, which would answer from what it holds in memory.
    // Null when the file has no such line.
    QString storedInFile(const char* key) const {
        const QByteArray text =
            readFile(home_.path() + QStringLiteral("/.config/Rehearza/Rehearza.conf"));
        const QByteArray wanted = QByteArray(key) + '=';
        for (const QByteArray& line : text.split('\n')) {
            if (line.startsWith(wanted)) {
                return QString::fromUtf8(line.mid(wanted.size()));
            }
        }
        return {};
    }

    static void store(const char* key, const QVariant& value) {
        QSettings().setValue(QString::fromLatin1(key), value);
    }
};

}  // namespace rz::test
