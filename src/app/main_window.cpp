/*
 * Names, titles and sizes the empty main window, which stays freely resizable.
 */
#include "app/main_window.h"

namespace rz {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("Rehearza"));
    resize(720, 460);
}

}  // namespace rz
