#include <cstdio>
#include <cstdlib>
#include <optional>

#include <QApplication>
#include <QFileInfo>
#include <QMainWindow>
#include <QTimer>

#include "app/command_line.h"
#include "app/files_lock.h"
#include "app/main_interface.h"
#include "app/quit_signals.h"
#include "app/translations.h"
#include "base/support_folder_move.h"
#include "base/system_log.h"
#include "controller/controller.h"
#include "desktop/one_instance.h"
#include "desktop/raise_window.h"
#include "ui/notice.h"

namespace {

// As the shell named them, made absolute here: a running player that is handed them works in
// another folder.
QStringList absolutePaths(const QStringList& given) {
    QStringList paths;
    for (const QString& name : given) {
        paths.append(QFileInfo(name).absoluteFilePath());
    }
    return paths;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication::setOrganizationName(QStringLiteral("Rehearza"));
    QCoreApplication::setApplicationName(QStringLiteral("Rehearza"));
    QCoreApplication::setApplicationVersion(QStringLiteral(REHEARZA_VERSION));
    if (const std::optional<int> answered = rz::answerHelpOrVersion(argc, argv)) {
        return *answered;
    }
    QApplication application(argc, argv);
    // Matches the installed desktop entry, so that the desktop links windows to it.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.rehearza.Rehearza"));
    rz::installTranslations(application, QLocale::system());
    // The files a file manager opens with the program ("Exec=rehearza %F"); QApplication
    // has already taken its own options out of the arguments.
    const rz::CommandLine line = rz::readCommandLine(QCoreApplication::arguments());
    if (!line.error.isEmpty()) {
        std::fprintf(
            stderr, "rehearza: %s\n%s\n", qPrintable(line.error),
            qPrintable(QCoreApplication::translate("CommandLine", "Try 'rehearza --help'.")));
        return 2;
    }
    const QStringList files = absolutePaths(line.files);
    rz::OneInstance oneInstance;
    if (oneInstance.start(files) == rz::OneInstance::Start::HandedOver) {
        return EXIT_SUCCESS;
    }
    // Before the window, so that a signal at any time after this saves what quitting saves.
    const rz::QuitSignals quitSignals;
    const rz::SupportFolderMove moved = rz::moveOldSupportFolder();
    const rz::FilesLock filesLock;
    try {
        rz::MainInterface interface;
        RZController& controller = interface.controller();
        // Old files left where they were must not be shadowed by new ones saved at the end.
        controller.anotherPlayerKeepsFiles = !filesLock.held() || !moved.complete;
        if (!moved.notice.isEmpty()) {
            QTimer::singleShot(0, controller.mainWindow, [&controller, &moved] {
                rz::showNotice(controller.mainWindow, moved.notice, moved.noticeDetail);
            });
        }
        controller.openFiles(files);
        oneInstance.setOpener([&controller](const QStringList& handed) {
            controller.openFiles(handed);
            rz::raiseWindow(controller.mainWindow);
        });
        return QApplication::exec();
    } catch (const rz::InterfaceError& error) {
        systemLog(error.what());
        return EXIT_FAILURE;
    }
}
