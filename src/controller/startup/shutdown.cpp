// The two ways the program ends: quitting, and closing the main window.

#include <cstdio>
#include <cstdlib>

#include <QMainWindow>
#include <QSettings>
#include <QToolBar>

#include "base/file_save.h"
#include "base/paths.h"
#include "base/settings_keys.h"
#include "controller/controller.h"
#include "controller/startup/track_store_notice.h"
#include "controller/window/window_frame.h"

namespace {

// How long quitting waits for the track database to take the changes still waiting (another
// program's lock to go): long enough for a backup's or a sync's, short enough for a logout.
constexpr int kQuitWaitMs = 5000;

}  // namespace

void RZController::applicationWillTerminate() {
    finishRecordingAtExit();
    saveForNextStart();
}

void RZController::saveForNextStart() {
    // The track database is shared safely with another player, unlike the list and the frame.
    keepTrackSettings();
    rz::TrackStoreNotice::keepAtQuit(trackStore.get(), kQuitWaitMs);
    if (anotherPlayerKeepsFiles) {
        return;
    }
    prefs->setValue(rz::settings::kToolbarOpen, toolbar->isVisibleTo(mainWindow));
    savePlayList();
    cleanupWhenClosing();
    // On disk now: what follows is teardown, and nothing of it should decide what is kept.
    prefs->sync();
}

void RZController::windowWillClose(QWidget* window) {
    if (window != mainWindow) {
        return;
    }
    finishRecordingAtExit();
    keepTrackSettings();
    rz::TrackStoreNotice::keepAtQuit(trackStore.get(), kQuitWaitMs);
    if (!anotherPlayerKeepsFiles) {
        savePlayList();
        cleanupWhenClosing();
    }
    // The process ends here, without the application's normal termination; settings changed
    // during the run are written first so that none is lost.
    prefs->sync();
    std::fflush(stderr);
    std::_Exit(EXIT_SUCCESS);
}

void RZController::cleanupWhenClosing() {
    const QString path = rz::applicationSupportFolder() + QStringLiteral("/windowposition");
    const QString text = rz::savedFrameText(mainWindow);
    if (text.isEmpty()) {
        return;
    }
    saveWaveform();  // its height goes with the frame
    rz::keepMaximized(*prefs, mainWindow);
    // Through a temporary file, so an interrupted write never leaves half a frame behind. A
    // frame that cannot be saved only costs the window its place at the next start.
    QString error;
    rz::saveFileWhole(path, text.toLatin1(), &error);
}
