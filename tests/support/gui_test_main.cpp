#include <gtest/gtest.h>

#include <QApplication>

// Widgets are tested for real, off screen, with the application's own names so that settings
// land where the program keeps them (under the temporary HOME of the test run).
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                    : qgetenv("QT_QPA_PLATFORM"));
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Rehearza"));
    QApplication::setApplicationName(QStringLiteral("Rehearza"));
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
