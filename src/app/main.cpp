#include <QApplication>

#include "app/main_window.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Rehearza"));
    QApplication::setApplicationName(QStringLiteral("Rehearza"));
    rz::MainWindow window;
    window.show();
    return QApplication::exec();
}
