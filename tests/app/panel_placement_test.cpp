// Every panel opens wholly on the main window's screen, wherever the main window stands: the
// menu item that shows it, or the load of a film that shows the video, puts all of it in view.

#include <gtest/gtest.h>

#include <QAction>
#include <QMainWindow>
#include <QScreen>
#include <QTest>

#include "record/audio_record.h"
#include "support/interface_fixture.h"
#include "support/media_fixtures.h"
#include "support/test_screens.h"

namespace {

using rz::test::screenNamed;

class PanelPlacement : public rz::test::InterfaceTest {
protected:
    // The main window against the right edge of the screen, where a panel beside it has no
    // room.
    QScreen* showMainWindowAtRightEdgeOf(const char* name) {
        QScreen* screen = screenNamed(name);
        EXPECT_NE(screen, nullptr) << "the test's screens are not set up";
        if (screen == nullptr) {
            return nullptr;
        }
        QMainWindow* window = c().mainWindow;
        const QRect usable = screen->availableGeometry();
        window->move(usable.right() - window->frameGeometry().width() - 4, usable.top() + 40);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->screen() == screen; }));
        return screen;
    }
    void trigger(const char* actionName) {
        auto* action = c().mainWindow->findChild<QAction*>(QLatin1String(actionName));
        ASSERT_NE(action, nullptr) << actionName;
        action->trigger();
    }
    static std::string where(const QWidget* panel) {
        const QRect frame = panel->frameGeometry();
        return panel->objectName().toStdString() + " at " + std::to_string(frame.x()) + "," +
               std::to_string(frame.y()) + " " + std::to_string(frame.width()) + "x" +
               std::to_string(frame.height());
    }
};

TEST_F(PanelPlacement, EachPanelOpensWhollyOnTheMainWindowsScreen) {
    for (const char* screenName : {"wide", "small"}) {
        SCOPED_TRACE(screenName);
        start();
        QScreen* screen = showMainWindowAtRightEdgeOf(screenName);
        ASSERT_NE(screen, nullptr);
        const struct {
            const char* action;
            QWidget* panel;
        } panels[] = {
            {"actionLevelMeters", c().audioLevelsPanel},
            {"actionSpeedTrainer", c().speedTrainerPanel},
            {"actionPreferences", c().prefsWindow},
            {"actionAbout", c().aboutPanel},
            {"actionRecorder", c().audioRecordingWindow},
            {"actionRecordingWindow", interface().audioRecord().recordingWindow},
        };
        for (const auto& entry : panels) {
            entry.panel->hide();
            trigger(entry.action);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(entry.panel)) << entry.action;
            EXPECT_TRUE(screen->availableGeometry().contains(entry.panel->frameGeometry()))
                << where(entry.panel);
            entry.panel->hide();
        }
        stop();
    }
}

TEST_F(PanelPlacement, AFilmsVideoOpensInView) {
    const rz::test::TempDir media;
    const std::string film = media.file("film.mov");
    rz::test::ffmpeg({"-f", "lavfi", "-i", "color=c=red:s=320x180:d=2:r=25", "-f", "lavfi", "-i",
                      "sine=f=440:d=2", "-c:v", "mpeg4", "-c:a", "aac", "-shortest", film});
    start();
    // Moved to the small screen after the start, as a user would drag it.
    QScreen* screen = showMainWindowAtRightEdgeOf("small");
    ASSERT_NE(screen, nullptr);
    c().openFiles({QString::fromStdString(film)});
    ASSERT_NE(c().qtMovie, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(c().videoPanel));
    EXPECT_TRUE(screen->availableGeometry().contains(c().videoPanel->frameGeometry()))
        << where(c().videoPanel);
    // Hidden by the menu item, it comes back in view with the next.
    trigger("actionVideo");
    EXPECT_FALSE(c().videoPanel->isVisible());
    trigger("actionVideo");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(c().videoPanel));
    EXPECT_TRUE(screen->availableGeometry().contains(c().videoPanel->frameGeometry()))
        << where(c().videoPanel);
}

}  // namespace
