#pragma once

// A button that takes the next key pressed: clicked, it waits for a key (a pedal that sends
// keys is pressed the same way) and hands it on. While it waits, no menu item acts on the key
// and Tab does not move the focus; Escape, a click or leaving it gives up. GUI thread.

#include <QKeySequence>
#include <QPushButton>

namespace rz {

class KeyCapture : public QPushButton {
    Q_OBJECT

public:
    explicit KeyCapture(QWidget* parent = nullptr);

    bool isCapturing() const { return capturing_; }
    void setCapturing(bool capturing);

signals:
    // The key pressed while waiting, with its modifiers.
    void captured(const QKeySequence& key);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool capturing_ = false;
    QString idleText_;
};

}  // namespace rz
