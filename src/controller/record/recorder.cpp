// The controller's own recorder: the recording window with its record/stop button and light,
// the capture chain from the default sound input to a movie file on the desktop, and the save
// panel that asks where the finished recording goes.

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTimer>

#include "base/paths.h"
#include "base/system_log.h"
#include "controller/controller.h"
#include "media/capture/capture_movie_file_output.h"
#include "media/capture/capture_session.h"
#include "record/capture_chain.h"
#include "record/elapsed_time.h"
#include "record/recording_file.h"
#include "ui/images.h"

namespace {

constexpr int kDisplayIntervalMs = 1000;  // the elapsed time shows whole seconds
QString recordingName() {
    return QStringLiteral("Rehearza.mov");
}

}  // namespace

void RZController::audioRecordOpen(QObject*) {
    if (!audioRecordingWindow->isVisible()) {
        audioRecordingWindow->show();
        audioRecordingWindow->raise();
        audioRecordingWindow->activateWindow();
    }
    if (captureSession) {
        return;
    }
    // The session is kept even when a later step fails, so a broken chain is not built again.
    rz::openCaptureChain("audioRecordOpen: ", captureSession, audioDevice, captureAudioDeviceInput,
                         captureMovieFileOutput);
}

void RZController::audioStartRecord(QObject* sender) {
    if (isRecording) {
        isRecording = false;
        rz::setViewImage(audioRecordStatus, QStringLiteral("db_rec_ind_off.png"));
        rz::setButtonImage(audioRecordButton, QStringLiteral("db_start_recording_off.png"));
        audioStopRecord(sender);
        return;
    }
    // A recording never takes the place of an earlier one left on the desktop: one the user
    // kept at the proposed path, or one a crash cut short.
    const std::optional<QString> path = rz::startCaptureInto(
        "audioStartRecord: ", captureSession.get(), captureMovieFileOutput.get(),
        rz::desktopFolder(), recordingName(), audioRecordingWindow);
    if (!path) {
        return;
    }
    audioRecordStartTime = QDateTime::currentDateTime();
    isRecording = true;
    // The timer of an earlier recording that has not had its last tick yet goes now, so that
    // one timer shows the time, and the time it left is not taken for this one's.
    if (audioRecordTimer != nullptr) {
        audioRecordTimer->stop();
        audioRecordTimer->deleteLater();
    }
    audioRecordingTime->setText(QStringLiteral("00:00:00"));
    audioRecordTimer = new QTimer(this);
    QTimer* timer = audioRecordTimer;
    connect(timer, &QTimer::timeout, this, [this, timer] { updateAudioRecorder(timer); });
    timer->start(kDisplayIntervalMs);
    audioRecordPath = *path;
    rz::setButtonImage(audioRecordButton, QStringLiteral("db_stop_recording_off.png"));
    rz::setViewImage(audioRecordStatus, QStringLiteral("db_rec_ind_on.png"));
}

void RZController::audioStopRecord(QObject*) {
    const std::optional<QString> at =
        rz::finishCapture("audioStopRecord: ", captureMovieFileOutput.get(), captureSession.get());
    const QString recorded = audioRecordPath;
    // A recording that failed before its first whole second left no file: nothing to keep.
    if (!at) {
        return;
    }
    // Its folder went elsewhere during the take, and the take with it: it stays there.
    if (*at != recorded) {
        audioRecordPath = *at;
        rz::noticeMovedRecording("audioStopRecord: ", recorded, *at, audioRecordingWindow);
        return;
    }
    const std::optional<QString> chosen = rz::runRecordingSavePanel(
        audioRecordingWindow, rz::desktopFolder(), QFileInfo(recorded).fileName());
    if (!chosen) {
        audioRecordingWindow->hide();
        QFile::remove(recorded);
        return;
    }
    audioRecordPath = *chosen;
    rz::Reason moveError;
    if (!rz::moveRecording(recorded, *chosen, &moveError)) {
        systemLog("audioStopRecord: " + moveError.logged.toStdString());
        rz::showRecordingAlert(audioRecordingWindow,
                               tr("The recording stays at \u201c%1\u201d.").arg(recorded),
                               moveError.shown);
        audioRecordPath = recorded;
    }
}

void RZController::finishRecordingAtExit() {
    if (!isRecording) {
        return;
    }
    isRecording = false;
    const std::optional<QString> at =
        rz::finishCapture("audioStopRecord: ", captureMovieFileOutput.get(), captureSession.get());
    if (!at) {
        return;  // nothing of it is left to keep
    }
    audioRecordPath = *at;  // where its folder went, if it was moved during the take
    // The save panel would propose the file itself, in the desktop folder: it stays.
    systemLog("audioStopRecord: the recording is kept at \"" + audioRecordPath.toStdString() +
              "\".");
}

void RZController::audioRecordClose(QObject* sender) {
    if (!audioRecordingWindow->isVisible()) {
        return;
    }
    if (isRecording) {
        audioStartRecord(sender);
    }
    audioRecordingWindow->hide();
}

void RZController::updateAudioRecorder(QTimer* timer) {
    // The light and the clock must not go on over a recording that is no longer kept: it ends
    // as the button ends it, and this tick, the first after that stop, ends the timer.
    if (rz::captureEndedEarly(isRecording, captureMovieFileOutput.get())) {
        audioStartRecord(nullptr);
    }
    if (const auto parts = rz::tickElapsedTime(timer, isRecording, audioRecordTimer,
                                               audioRecordStartTime, audioRecordingTime)) {
        auhours = parts->hours;
        auminutes = parts->minutes;
        auseconds = parts->seconds;
    }
}
