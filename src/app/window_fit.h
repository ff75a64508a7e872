#pragma once

// The main window's size: its controls in a scroll area, so that the window's minimum is the
// size at which none of them overlaps another, and, on a screen smaller than that, the window
// still fits and its controls scroll. GUI thread.

#include <QObject>

class QMainWindow;

namespace rz {

class FittingScrollArea;

class WindowFit : public QObject {
    Q_OBJECT

public:
    // Puts the window's central widget into a scroll area and fits the window's minimum to its
    // screen now and whenever it moves to another.
    explicit WindowFit(QMainWindow* window);

    FittingScrollArea* scrollArea() const { return area_; }
    // The minimum for the window's screen: the whole of its controls where they fit, else the
    // screen's usable area.
    void fitToScreen();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMainWindow* window_;
    FittingScrollArea* area_;
};

}  // namespace rz
