#include <cstdlib>

#include <QApplication>

#include "app/controller.h"
#include "app/main_interface.h"
#include "base/system_log.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Rehearza"));
    QApplication::setApplicationName(QStringLiteral("Rehearza"));
    QApplication::setApplicationVersion(QStringLiteral(REHEARZA_VERSION));
    // Matches the installed desktop entry, so that the desktop links windows to it.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.rehearza.Rehearza"));
    try {
        rz::MainInterface interface;
        // The files a file manager opens with the program ("Exec=rehearza %F"); QApplication
        // has already taken its own options out of the arguments.
        interface.controller().openFiles(QCoreApplication::arguments().mid(1));
        return QApplication::exec();
    } catch (const rz::InterfaceError& error) {
        systemLog(error.what());
        return EXIT_FAILURE;
    }
}
