// The main window's size: at its minimum no control lies over another, on a screen too small for
// that its controls scroll, and a saved frame comes back fitted to the screen, maximised if it
// was.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QWindow>

#include "support/interface_fixture.h"
#include "support/test_screens.h"
#include "ui/fitting_scroll_area.h"
#include "view/practice_view.h"

namespace {

using rz::test::screenNamed;

// Every two controls that share pixels, named, in the window's coordinates. What lies inside
// the play list or the loops list (rows, scroll bars) is theirs, not a control of the window.
std::string overlaps(QMainWindow* window) {
    // Shows, moves and resizes leave layout work in the event queue. Without running it first, the
    // rectangles below would be those of the previous size.
    QApplication::processEvents();
    QList<QWidget*> controls;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        // A scroll bar is an abstract slider too, so it passes this test and has to be dropped by
        // the parent walk below.
        const bool control =
            qobject_cast<QAbstractButton*>(widget) || qobject_cast<QAbstractSlider*>(widget) ||
            qobject_cast<QLabel*>(widget) || qobject_cast<QAbstractItemView*>(widget) ||
            qobject_cast<rz::PracticeView*>(widget);
        bool inside = false;
        // Since the scroll bar clause does not look at the parent, it drops the scroll area's own
        // bars as well as those of the lists.
        for (QWidget* up = widget->parentWidget(); up != nullptr; up = up->parentWidget()) {
            inside = inside || qobject_cast<QAbstractItemView*>(up) != nullptr ||
                     qobject_cast<QScrollBar*>(widget) != nullptr;
        }
        // A control scrolled out of view still counts as visible and is compared at its full
        // rectangle, so overlaps out of sight are found too. A widget without an object name is
        // left out, as the result could not name it.
        if (control && !inside && widget->isVisible() && !widget->objectName().isEmpty()) {
            controls.append(widget);
        }
    }
    // Controls have different parents, so their own positions cannot be compared. Mapping to the
    // window needs it to be an ancestor, which holds for whatever findChildren returns.
    const auto place = [window](QWidget* widget) {
        return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
    };
    QStringList found;
    for (qsizetype i = 0; i < controls.size(); ++i) {
        // Starting after i takes each pair once: three controls give 0-1, 0-2 and 1-2.
        for (qsizetype j = i + 1; j < controls.size(); ++j) {
            QWidget* a = controls[i];
            QWidget* b = controls[j];
            // A child lies within its parent by design, so such pairs are passed over. Neighbours
            // that only touch do not intersect: one 10 wide at x 0 ends at pixel 9, the next
            // begins at 10.
            if (!a->isAncestorOf(b) && !b->isAncestorOf(a) && place(a).intersects(place(b))) {
                found.append(a->objectName() + QStringLiteral(" / ") + b->objectName());
            }
        }
    }
    return found.join(QStringLiteral(", ")).toStdString();
}

class WindowSize : public rz::test::InterfaceTest {
protected:
    rz::FittingScrollArea* area() const {
        return c().mainWindow->findChild<rz::FittingScrollArea*>();
    }
    // Leaves the window on the named screen at its minimum size. It returns nothing because the
    // ASSERT macros can only be used in a void function.
    void showOn(const char* screenName) {
        QScreen* screen = screenNamed(screenName);
        ASSERT_NE(screen, nullptr) << "the test's screens are not set up";
        ASSERT_NE(area(), nullptr) << "the controls are not in a scroll area";
        QMainWindow* window = c().mainWindow;
        // The offset puts the corner inside the screen rather than on its edge: a screen whose
        // usable area begins at 1600, 0 gets the window at 1610, 10.
        window->move(screen->availableGeometry().topLeft() + QPoint(10, 10));
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->screen() == screen; }));
        QApplication::processEvents();
        // The minimum is read only once the window is on its screen and the events of the move
        // have run, because it differs between a wide and a small screen.
        window->resize(window->minimumSize());
        QApplication::processEvents();
    }
};

TEST_F(WindowSize, AtItsMinimumNoControlLiesOverAnother) {
    start();
    showOn("wide");
    QMainWindow* window = c().mainWindow;
    // A widget with no minimum set reports 0, and a resize to that would not test the size meant
    // here.
    ASSERT_GT(window->minimumWidth(), 0);
    EXPECT_EQ(overlaps(window), "");
    // All of them in view: nothing to scroll.
    EXPECT_FALSE(area()->verticalScrollBar()->isVisible());
    EXPECT_FALSE(area()->horizontalScrollBar()->isVisible());
    // With the track's format on its two lines too.
    c().format->setText(QStringLiteral("MPEG-4 Video, 1920 × 1080\nAAC, 48 kHz, stereo"));
    c().format->show();
    // The taller label changes what the layout needs, and the minimum follows only when the posted
    // layout events run. Read earlier, it could still be the one without the label.
    QApplication::processEvents();
    window->resize(window->minimumSize());
    EXPECT_EQ(overlaps(window), "");
}

TEST_F(WindowSize, OnAScreenTooSmallTheControlsScroll) {
    start();
    showOn("small");
    QMainWindow* window = c().mainWindow;
    const QRect usable = window->screen()->availableGeometry();
    // The frame is compared, not the window's own size, because the title bar and borders must fit
    // in the usable area too.
    EXPECT_LE(window->frameGeometry().height(), usable.height());
    EXPECT_LE(window->frameGeometry().width(), usable.width());
    EXPECT_EQ(overlaps(window), "");
    EXPECT_TRUE(area()->verticalScrollBar()->isVisible());
    // Back on the wide screen, the window asks for all its controls again.
    showOn("wide");
    EXPECT_FALSE(area()->verticalScrollBar()->isVisible());
    EXPECT_EQ(overlaps(window), "");
}

TEST_F(WindowSize, ASavedFrameComesBackFittedToTheScreen) {
    const struct {
        const char* text;
        const char* why;
    } frames[] = {
        {"100 100 200 150 0 0 1600 1000 ", "below the minimum"},
        {"0 0 3000 2400 0 0 3000 2400 ", "larger than the screen"},
        {"1500 900 900 800 0 0 1600 1000 ", "hanging off the screen's corner"},
    };
    for (const auto& frame : frames) {
        SCOPED_TRACE(frame.why);
        // The folder must exist before the file is written. On later rounds it is already there,
        // which mkpath takes as success.
        ASSERT_TRUE(QDir().mkpath(home_.supportFolder()));
        // Written before the start, as the frame is restored while the player starts; each round
        // replaces what the one before left.
        writeFile(frameFile(), frame.text);
        start();
        QMainWindow* window = c().mainWindow;
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        const QRect usable = window->screen()->availableGeometry();
        EXPECT_TRUE(usable.contains(window->frameGeometry()))
            << window->frameGeometry().x() << "," << window->frameGeometry().y() << " "
            << window->frameGeometry().width() << "x" << window->frameGeometry().height();
        // Fitting to the screen must not shrink the window below what its layout needs, so both
        // bounds are checked.
        EXPECT_GE(window->width(), window->minimumSizeHint().width());
        EXPECT_GE(window->height(), window->minimumSizeHint().height());
        EXPECT_EQ(overlaps(window), "");
        stop();
    }
}

TEST_F(WindowSize, TheMaximisedStateIsKept) {
    start();
    QMainWindow* window = c().mainWindow;
    // Set before maximising, so that there is a normal frame to remember; the second run looks for
    // these same numbers.
    window->setGeometry(200, 150, 900, 800);
    window->showMaximized();
    // The window system may maximise later than the call returns, and a save made before that
    // would record the wrong state.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isMaximized(); }));
    c().saveForNextStart();
    stop();

    start();
    window = c().mainWindow;
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_TRUE(window->isMaximized());
    // Its frame when it is not maximised is the one it had.
    EXPECT_EQ(window->normalGeometry(), QRect(200, 150, 900, 800));
    window->showNormal();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isMaximized(); }));
    c().saveForNextStart();
    stop();

    // A third run shows that the saved state follows the window back: once it was left
    // unmaximised, the earlier maximised start must not return.
    start();
    c().mainWindow->show();
    EXPECT_FALSE(c().mainWindow->isMaximized());
}

}  // namespace
