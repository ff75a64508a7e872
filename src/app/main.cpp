#include <cstdlib>

#include <QApplication>

#include "app/main_interface.h"
#include "media/system_log.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Rehearza"));
    QApplication::setApplicationName(QStringLiteral("Rehearza"));
    try {
        rz::MainInterface interface;
        return QApplication::exec();
    } catch (const rz::InterfaceError& error) {
        systemLog(error.what());
        return EXIT_FAILURE;
    }
}
