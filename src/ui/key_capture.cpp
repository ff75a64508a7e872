/*
 * Switches a push button between idle and capturing, with setCapturing as the one place that
 * changes the state, the checked look and the caption together. While capturing, event() takes key
 * events before the base class can, and keyPressEvent turns the first key that is not a bare
 * modifier into a sequence.
 */
#include "ui/key_capture.h"

#include <QKeyEvent>

namespace rz {
namespace {

bool isModifierOnly(int key) {
    switch (key) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
        case Qt::Key_Meta:
        case Qt::Key_Super_L:
        case Qt::Key_Super_R:
        case Qt::Key_CapsLock:
        case Qt::Key_NumLock:
        case Qt::Key_unknown:
            return true;
        default:
            return false;
    }
}

}  // namespace

KeyCapture::KeyCapture(QWidget* parent) : QPushButton(parent) {
    setCheckable(true);
    connect(this, &QAbstractButton::clicked, this, [this] { setCapturing(!capturing_); });
}

void KeyCapture::setCapturing(bool capturing) {
    // Without this early return a repeated start would save the prompt as idleText_, and losing
    // focus while idle would overwrite the caption with an old or empty one.
    if (capturing == capturing_) {
        setChecked(capturing);
        return;
    }
    capturing_ = capturing;
    setChecked(capturing);
    if (capturing) {
        idleText_ = text();
        setText(tr("Press the new key\u2026"));
        setFocus(Qt::OtherFocusReason);
    } else {
        setText(idleText_);
    }
}

bool KeyCapture::event(QEvent* event) {
    if (capturing_) {
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();  // the key is for this button, not for a menu item
            return true;
        }
        // QWidget::event would spend Tab and Shift+Tab on moving the focus, so the press is
        // delivered directly.
        if (event->type() == QEvent::KeyPress) {
            keyPressEvent(static_cast<QKeyEvent*>(event));  // Tab too
            return true;
        }
    }
    return QPushButton::event(event);
}

void KeyCapture::keyPressEvent(QKeyEvent* event) {
    if (!capturing_) {
        QPushButton::keyPressEvent(event);
        return;
    }
    event->accept();
    if (isModifierOnly(event->key())) {
        return;  // the key held with them comes next
    }
    // Only a bare Escape cancels; Shift+Escape is captured like other keys.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        setCapturing(false);
        return;
    }
    int key = event->key();
    Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (key == Qt::Key_Backtab) {  // how Shift+Tab arrives
        key = Qt::Key_Tab;
        modifiers |= Qt::ShiftModifier;
    }
    // Idle before the signal, so a slot sees isCapturing() false and a caption it sets is not
    // overwritten by idleText_.
    setCapturing(false);
    emit captured(QKeySequence(QKeyCombination(modifiers, static_cast<Qt::Key>(key))));
}

void KeyCapture::focusOutEvent(QFocusEvent* event) {
    setCapturing(false);
    QPushButton::focusOutEvent(event);
}

}  // namespace rz
