#include "app/panel_placement.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>

#include "ui/window_placement.h"

namespace rz {
namespace {

constexpr int kPanelGap = 12;  // between the main window and the panels beside it

QRect mainScreenArea(const QWidget* mainWindow) {
    const QScreen* screen = mainWindow->screen();
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

}  // namespace

PanelPlacement::PanelPlacement(QWidget* mainWindow, const QList<QWidget*>& beside,
                               const QList<QWidget*>& panels)
    : QObject(mainWindow), mainWindow_(mainWindow), panels_(panels) {
    placeBeside(beside);
    for (QWidget* panel : panels_) {
        panel->installEventFilter(this);
    }
}

void PanelPlacement::placeBeside(const QList<QWidget*>& beside) {
    const QRect main = mainWindow_->frameGeometry();
    int top = main.top();
    for (QWidget* panel : beside) {
        // Each panel's own size comes from its layout: the designed one may be smaller.
        panel->adjustSize();
        panel->move(main.right() + 1 + kPanelGap, top);
        top += panel->frameGeometry().height() + kPanelGap;
    }
}

bool PanelPlacement::eventFilter(QObject* watched, QEvent* event) {
    // Sent before the desktop maps the window, with the size its layout gives it.
    if (event->type() == QEvent::Show) {
        auto* panel = qobject_cast<QWidget*>(watched);
        if (panel != nullptr && panel->isWindow() && panels_.contains(panel)) {
            placeWithin(panel, panel->geometry(), mainScreenArea(mainWindow_));
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace rz
