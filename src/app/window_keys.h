#pragma once

// The keyboard across all the program's windows, as on a desktop with one menu bar for every
// window of a program: the menu items' keys with Ctrl or Alt act from whichever window is in
// front (a notice, a panel, Preferences), while the plain keys (Space, the arrows) stay with the
// control that has the focus in the other windows and act as the menus say where none has;
// Ctrl+Tab and Ctrl+Shift+Tab go to the next and the previous control whatever keeps Tab for
// itself; Escape and Ctrl+W close every window but the main one. GUI thread.

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>

class QAction;
class QMainWindow;
class QWidget;

namespace rz {

class WindowKeys : public QObject {
    Q_OBJECT

public:
    // `panels` are the other top-level windows, which the keys close.
    WindowKeys(QMainWindow* mainWindow, const QList<QWidget*>& panels);
    ~WindowKeys() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A key without Ctrl, Alt or Meta that some menu item has now.
    bool isPlainMenuKey(const QKeySequence& pressed) const;

    QMainWindow* mainWindow_;
    QList<QPointer<QAction>> actions_;  // the main window's items, whose keys the user may change
};

}  // namespace rz
