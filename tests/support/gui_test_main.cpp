#include <gtest/gtest.h>

#include <QApplication>

#include "app/translations.h"

// Widgets are tested for real, off screen, with the application's own names so that settings
// land where the program keeps them (under the temporary HOME of the test run), and with its
// English texts whatever the locale of the machine.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                    : qgetenv("QT_QPA_PLATFORM"));
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Rehearza"));
    QApplication::setApplicationName(QStringLiteral("Rehearza"));
    rz::installTranslations(application, QLocale(QLocale::English, QLocale::UnitedStates));
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
