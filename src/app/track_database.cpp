// The track database from the controller's side: opened at window set-up, and asked for the
// named loops and markers of each track as it loads.

#include <QMainWindow>
#include <QMessageBox>
#include <QTimer>

#include "app/controller.h"
#include "base/paths.h"
#include "base/system_log.h"
#include "trackdb/track_fingerprint.h"
#include "waveform/waveform_strip.h"

void RZController::openTrackDatabase() {
    rz::TrackStore::Opened opened = rz::TrackStore::open(
        rz::applicationSupportFolder() + QLatin1Char('/') + rz::TrackStore::kFileName);
    // May be null; loadTrackMarks tests it before each use.
    trackStore = std::move(opened.store);
    if (opened.notice.isEmpty()) {
        return;
    }
    systemLog("openTrackDatabase: " + opened.notice.toStdString());
    // Told once the window is up, without holding up the start.
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Rehearza"), opened.notice,
                                QMessageBox::Ok, mainWindow);
    box->setObjectName(QStringLiteral("trackDatabaseNotice"));
    // Closing the box frees it; if it is never closed, its parent, the main window, does.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    // The box is also the timer's context object, so the call is dropped if the box is gone by
    // then.
    QTimer::singleShot(0, box, &QWidget::show);
}

// Needs qtMovie and loadedPath to be those of the new track already. The old marks are cleared
// first, so every failure below leaves empty lists, not the last track's.
void RZController::loadTrackMarks() {
    loadedTrack.reset();
    namedLoops.clear();
    markers.clear();
    if (qtMovie) {
        waveformStrip->setTrack(qtMovie->peaks(), qtMovie->durationValue(), qtMovie->timeScale());
    } else {
        waveformStrip->setTrack(nullptr, 0, 1);
    }
    if (qtMovie && trackStore) {
        QString error;
        if (const auto fingerprint = rz::trackFingerprint(loadedPath, &error)) {
            loadedTrack = trackStore->trackFor(*fingerprint, loadedPath);
        }
        if (loadedTrack) {
            namedLoops = trackStore->loops(*loadedTrack);
            markers = trackStore->markers(*loadedTrack);
        } else {
            // An empty error means the fingerprint was made and the store failed, so the store's
            // own message is logged.
            systemLog("loadFile: the track's loops and markers cannot be read: " +
                      (error.isEmpty() ? trackStore->lastError() : error).toStdString());
        }
    }
    // Run on every path, so that the previous track's marks leave the list and the strip.
    showLoopList();
    showMarksOnStrip();
}
