#pragma once

// Where the panels open: at first beside the main window, in a column down its right side, and
// every time one is shown, wholly on the main window's screen, moved (and shrunk where it must
// be) when it would stand past an edge of it or on another screen. GUI thread.

#include <QList>
#include <QObject>

class QWidget;

namespace rz {

class PanelPlacement : public QObject {
    Q_OBJECT

public:
    // `beside` are placed next to the main window now, in that order; every one of `panels`
    // is kept on the main window's screen whenever it is shown.
    PanelPlacement(QWidget* mainWindow, const QList<QWidget*>& beside,
                   const QList<QWidget*>& panels);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeBeside(const QList<QWidget*>& beside);

    QWidget* mainWindow_;
    QList<QWidget*> panels_;
};

}  // namespace rz
