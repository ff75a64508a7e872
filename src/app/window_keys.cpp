#include "app/window_keys.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QWidget>

namespace rz {
namespace {

constexpr Qt::KeyboardModifiers kCommandModifiers =
    Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

QKeySequence sequenceOf(const QKeyEvent* key) {
    return QKeySequence(
        QKeyCombination(key->modifiers() & ~Qt::KeypadModifier, static_cast<Qt::Key>(key->key())));
}

// Ctrl+Tab and Ctrl+Shift+Tab (Ctrl+Backtab where the desktop sends that) move the focus as
// Tab and Shift+Tab do.
bool isControlTab(const QKeyEvent* key, bool* forward) {
    if (!(key->modifiers() & Qt::ControlModifier) ||
        (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab)) {
        return false;
    }
    *forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
    return true;
}

}  // namespace

WindowKeys::WindowKeys(QMainWindow* mainWindow, const QList<QWidget*>& panels)
    : QObject(mainWindow), mainWindow_(mainWindow) {
    for (QAction* action : mainWindow->findChildren<QAction*>()) {
        const QList<QKeySequence> keys = action->shortcuts();
        if (keys.isEmpty()) {
            continue;
        }
        action->setShortcutContext(Qt::ApplicationShortcut);
        for (const QKeySequence& key : keys) {
            if (key.count() == 1 && !(key[0].keyboardModifiers() & kCommandModifiers)) {
                plainKeys_.append(key);
            }
        }
    }
    for (QWidget* panel : panels) {
        auto* close = new QAction(tr("Close"), panel);
        close->setObjectName(QStringLiteral("closeWindowAction"));
        close->setShortcuts({QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)});
        close->setShortcutContext(Qt::WindowShortcut);
        connect(close, &QAction::triggered, panel, &QWidget::close);
        panel->addAction(close);
    }
    qApp->installEventFilter(this);
}

WindowKeys::~WindowKeys() {
    qApp->removeEventFilter(this);
}

bool WindowKeys::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress) {
        return QObject::eventFilter(watched, event);
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr) {
        return QObject::eventFilter(watched, event);
    }
    const auto* key = static_cast<const QKeyEvent*>(event);
    bool forward = true;
    if (type == QEvent::KeyPress && isControlTab(key, &forward)) {
        // Handed to the window as a plain Tab, which only moves the focus.
        QKeyEvent tab(QEvent::KeyPress, forward ? Qt::Key_Tab : Qt::Key_Backtab,
                      forward ? Qt::NoModifier : Qt::ShiftModifier);
        QCoreApplication::sendEvent(widget->window(), &tab);
        return true;
    }
    // In another window a control with the focus keeps the plain keys it knows (a check box's
    // Space, a list's arrows); its window itself, holding none, lets the menus have them.
    // A window that asks for them ("menuKeys", the practice view's) gives them to the menus too.
    if (type == QEvent::ShortcutOverride && widget->window() != mainWindow_ &&
        !widget->window()->property("menuKeys").toBool() && !widget->isWindow() &&
        plainKeys_.contains(sequenceOf(key))) {
        event->accept();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace rz
