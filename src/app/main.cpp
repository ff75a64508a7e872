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
    RZController::OpeningBatch given;
    for (const QString& name : absolutePaths(rz::undecodableArguments(argc, argv))) {
        given.undecodable.insert(name);
    }
    const QStringList files = absolutePaths(line.files);
    rz::OneInstance oneInstance;
    // Names that lead nowhere are not handed over: the running player would only call them
    // missing.
    QStringList handed = files;
    for (const QString& name : given.undecodable) {
        handed.removeAll(name);
    }
    if (oneInstance.start(handed) == rz::OneInstance::Start::HandedOver) {
        for (const QString& name : given.undecodable) {
            std::fprintf(stderr, "rehearza: %s: %s\n", qPrintable(name),
                         qPrintable(QCoreApplication::translate(
                             "RZController",
                             "its name is not valid UTF-8 text, so Rehearza "
                             "cannot find it; renaming the file will help")));
        }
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
        controller.openFilesInBatch(given, files, true);
        RZController::OpeningBatch handedOver;
        oneInstance.setOpener([&controller, &handedOver](const QStringList& slice, bool last) {
            if (!handedOver.started) {
                rz::raiseWindow(controller.mainWindow);
            }
            controller.openFilesInBatch(handedOver, slice, last);
        });
        return QApplication::exec();
    } catch (const rz::InterfaceError& error) {
        systemLog(error.what());
        return EXIT_FAILURE;
    }
}
