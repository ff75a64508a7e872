#pragma once

// The practice view in the real window at its smallest, at 800 x 720 and at full screen on a
// screen of 1600 x 1000 (in pixels of the desktop's scale, `kScale`): no part lies over
// another, the waveform's drawn height grows with the window, and the divider below the view
// moves both ways at every size. Included by one test program per scale.

#include <gtest/gtest.h>

#include <QListWidget>
#include <QMainWindow>
#include <QMouseEvent>
#include <QSplitter>
#include <QTableView>
#include <QTest>

#include "support/interface_fixture.h"
#include "view/loop_lane.h"
#include "view/marker_lane.h"
#include "view/overview_bar.h"
#include "view/practice_view.h"
#include "view/time_ruler.h"
#include "view/waveform_lane.h"

namespace {

class PracticeGeometry : public rz::test::InterfaceTest {
protected:
    static QRect place(QWidget* widget, QWidget* in) {
        return {widget->mapTo(in, QPoint(0, 0)), widget->size()};
    }
    // Drags the splitter's handle by `dy` pixels as a user does.
    void dragDivider(int dy) const {
        QSplitterHandle* handle = c().waveformSplitter->handle(1);
        const QPointF from(handle->width() / 2.0, handle->height() / 2.0);
        const QPointF to = from + QPointF(0, dy);
        QMouseEvent press(QEvent::MouseButtonPress, from, handle->mapToGlobal(from), Qt::LeftButton,
                          Qt::LeftButton, {});
        QCoreApplication::sendEvent(handle, &press);
        QMouseEvent move(QEvent::MouseMove, to, handle->mapToGlobal(to), Qt::NoButton,
                         Qt::LeftButton, {});
        QCoreApplication::sendEvent(handle, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, to, handle->mapToGlobal(to), Qt::LeftButton,
                            Qt::NoButton, {});
        QCoreApplication::sendEvent(handle, &release);
        QCoreApplication::processEvents();
    }
};

TEST_F(PracticeGeometry, AtEverySizeNothingOverlapsTheWaveformGrowsAndTheDividerMoves) {
    start();
    QMainWindow* window = c().mainWindow;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(window->devicePixelRatio(), kScale);
    rz::PracticeView* view = c().practiceView;
    const rz::WaveformLane* lane = view->waveformLane();
    const struct {
        const char* name;
        QSize size;  // empty: full screen
    } sizes[] = {{"smallest", window->minimumSize()}, {"800 x 720", {800, 720}}, {"full", {}}};
    double lastHalf = 0;
    for (const auto& size : sizes) {
        if (size.size.isEmpty()) {
            window->showFullScreen();
            ASSERT_TRUE(QTest::qWaitFor([&] {
                return window->size() == window->screen()->geometry().size();
            })) << size.name;
        } else {
            window->showNormal();
            window->resize(size.size);
            ASSERT_TRUE(QTest::qWaitFor([&] { return window->size() == size.size; }))
                << size.name << ": " << window->width() << " x " << window->height() << ", least "
                << window->minimumWidth() << " x " << window->minimumHeight();
        }
        QCoreApplication::processEvents();
        // The panels of the window, and the view's own parts, each clear of the others.
        QList<QWidget*> panels = {window->findChild<QWidget*>(QStringLiteral("controlPanel"))};
        panels << view << c().loopList << c().playList;
        QList<QWidget*> parts = {view->overview()};
        parts << view->ruler() << view->loopLane() << view->waveformLane() << view->markerLane();
        for (qsizetype i = 0; i < panels.size(); ++i) {
            ASSERT_NE(panels[i], nullptr);
            EXPECT_TRUE(panels[i]->isVisible()) << size.name;
            for (qsizetype j = i + 1; j < panels.size(); ++j) {
                EXPECT_FALSE(place(panels[i], window).intersects(place(panels[j], window)))
                    << size.name << ": " << panels[i]->objectName().toStdString() << " / "
                    << panels[j]->objectName().toStdString();
            }
        }
        for (qsizetype i = 0; i < parts.size(); ++i) {
            EXPECT_TRUE(view->rect().contains(place(parts[i], view))) << size.name;
            EXPECT_GT(parts[i]->height(), 0) << size.name;
            for (qsizetype j = i + 1; j < parts.size(); ++j) {
                EXPECT_FALSE(place(parts[i], view).intersects(place(parts[j], view)))
                    << size.name << ": " << parts[i]->objectName().toStdString() << " / "
                    << parts[j]->objectName().toStdString();
            }
        }
        // At the window's designed size the waveform's full scale reaches twice as far as the
        // strip's did (15 pixels); with room, left and right show apart.
        if (size.size == QSize(800, 720)) {
            EXPECT_GT(lane->halfHeight(), 30)
                << lane->height() << " of " << view->height() << "; divided "
                << c().waveformSplitter->sizes().value(0) << " + "
                << c().waveformSplitter->sizes().value(1);
        }
        if (size.size.isEmpty()) {
            EXPECT_TRUE(lane->showsTwoChannels());
        }
        // The waveform's full scale reaches further at each larger size.
        EXPECT_GT(lane->halfHeight(), lastHalf) << size.name;
        lastHalf = lane->halfHeight();
        // The divider takes room from the view and gives it back.
        const int before = view->height();
        dragDivider(-20);
        EXPECT_LT(view->height(), before) << size.name;
        dragDivider(20);
        EXPECT_EQ(view->height(), before) << size.name;
    }
}

}  // namespace
