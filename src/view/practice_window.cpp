#include "view/practice_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "view/practice_view.h"

namespace rz {

namespace {

// Room for the overview, the ruler, a loop row, a readable waveform and the markers.
constexpr QSize kLeastSize(480, 240);
constexpr QSize kFirstSize(1200, 600);

}  // namespace

PracticeWindow::PracticeWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("practiceWindow"));
    setWindowTitle(tr("Practice View"));
    // The menus' plain keys (Space, the arrows, + and -) act here as in the main window.
    setProperty("menuKeys", true);
    setMinimumSize(kLeastSize);
    resize(kFirstSize);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    auto* fullScreen = new QAction(tr("Full Screen"), this);
    fullScreen->setObjectName(QStringLiteral("actionFullScreen"));
    fullScreen->setShortcut(QKeySequence(Qt::Key_F11));
    fullScreen->setShortcutContext(Qt::WindowShortcut);
    connect(fullScreen, &QAction::triggered, this, &PracticeWindow::toggleFullScreen);
    addAction(fullScreen);
}

void PracticeWindow::open(PracticeView* view) {
    view_ = view;
    layout()->addWidget(view);
    view->show();
    show();
    raise();
    activateWindow();
}

void PracticeWindow::toggleFullScreen() {
    setWindowState(windowState() ^ Qt::WindowFullScreen);
}

bool PracticeWindow::event(QEvent* event) {
    // Escape leaves full screen before it closes the window.
    if (event->type() == QEvent::ShortcutOverride && isFullScreen() &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        event->accept();
        return true;
    }
    if (event->type() == QEvent::KeyPress && isFullScreen() &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        toggleFullScreen();
        return true;
    }
    return QWidget::event(event);
}

void PracticeWindow::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    if (view_ != nullptr) {
        PracticeView* view = view_;
        layout()->removeWidget(view);
        view_ = nullptr;
        emit closed(view);
    }
}

}  // namespace rz
