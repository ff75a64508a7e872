/*
 * Shows a window, then raises and activates it.
 */
#include "desktop/raise_window.h"

#include <QWidget>

namespace rz {

void raiseWindow(QWidget* window) {
    if (window->isMinimized()) {
        window->showNormal();
    } else {
        // Calling showNormal() here would un-maximise a maximised window.
        window->show();
    }
    window->raise();
    window->activateWindow();
}

}  // namespace rz
