#include "app/window_fit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMainWindow>
#include <QScreen>
#include <QWindow>

#include "ui/fitting_scroll_area.h"
#include "ui/window_placement.h"

namespace rz {
namespace {

// Below this the window would show too little of its controls to be of use, whatever the
// screen.
constexpr QSize kSmallestLimit(240, 160);

}  // namespace

WindowFit::WindowFit(QMainWindow* window)
    : QObject(window), window_(window), area_(new FittingScrollArea(window)) {
    area_->setObjectName(QStringLiteral("controlsScrollArea"));
    QWidget* controls = window->takeCentralWidget();
    area_->setWidget(controls);
    window->setCentralWidget(area_);
    window->installEventFilter(this);
    fitToScreen();
}

void WindowFit::fitToScreen() {
    // Before the window is shown its screen is the one its frame stands on.
    const QScreen* screen = window_->windowHandle() != nullptr && window_->isVisible()
                                ? window_->screen()
                                : QGuiApplication::screenAt(window_->geometry().center());
    if (screen == nullptr) {
        screen = window_->screen();
    }
    area_->setLimit(QSize());
    if (screen == nullptr || screen->availableGeometry().isEmpty()) {
        return;
    }
    const QRect usable = screen->availableGeometry();
    // What the window asks for around its controls (menus, toolbar) and what the desktop adds
    // around the window (its title bar and borders, where they are known yet).
    const QSize decorations = window_->frameGeometry().size() - window_->geometry().size();
    const QSize wanted = window_->minimumSizeHint() + decorations;
    const QSize excess = (wanted - usable.size()).expandedTo(QSize(0, 0));
    if (excess.width() > 0 || excess.height() > 0) {
        area_->setLimit((area_->wholeSize() - excess).expandedTo(kSmallestLimit));
    }
    // The window's minimum follows the new limit now, not at the next layout pass.
    window_->layout()->activate();
    // A maximised window is the desktop's to place; its frame for later is kept as it is.
    if (!window_->isMaximized() && !window_->isFullScreen()) {
        placeWithin(window_, window_->geometry(), usable);
    }
}

bool WindowFit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::Show) {
        if (QWindow* handle = window_->windowHandle()) {
            connect(handle, &QWindow::screenChanged, this, &WindowFit::fitToScreen,
                    Qt::UniqueConnection);
        }
        fitToScreen();
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace rz
