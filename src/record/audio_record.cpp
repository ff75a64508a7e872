#include "record/audio_record.h"

#include <QAbstractButton>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include "base/paths.h"
#include "base/system_log.h"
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

AudioRecord::AudioRecord(QObject* parent) : QObject(parent) {}

AudioRecord::~AudioRecord() = default;

void AudioRecord::awakeFromNib() {
    recordImage = rz::imageNamed(QStringLiteral("RecordingControls_Record.png"));
    stopImage = rz::imageNamed(QStringLiteral("RecordingControls_Stop.png"));
}

void AudioRecord::displayAudioRecordWindow(QObject*) {
    recordingWindow->show();
    recordingWindow->raise();
    recordingWindow->activateWindow();
    setupAudioRecordSession();
}

void AudioRecord::setupAudioRecordSession() {
    if (captureSession && captureSession->isRunning()) {
        return;
    }
    // A stopped or broken chain is replaced as a whole.
    rz::openCaptureChain("setupAudioRecordSession: ", captureSession, audioDevice,
                         captureAudioDeviceInput, captureMovieFileOutput);
}

void AudioRecord::toggleRecordSession(QObject*) {
    if (!recordingStatus) {
        // The stop image goes up before the start is tried: a press that cannot record shows
        // it too, and the next press tries again.
        recordingStartStopButton->setIcon(stopImage);
        recordingStatus = false;
        startAudioRecording();
        return;
    }
    recordingStartStopButton->setIcon(recordImage);
    stopAudioRecording();
    recordingStatus = false;
}

void AudioRecord::startAudioRecording() {
    if (recordingStatus) {
        recordingStatus = false;
        stopAudioRecording();
        return;
    }
    // The support folder exists once the play list has been saved, which a first run has not
    // done yet. A file left in it (a crash cut its recording short) is kept, not replaced.
    const std::optional<QString> path = rz::startCaptureInto(
        "startAudioRecording: ", captureSession.get(), captureMovieFileOutput.get(),
        rz::applicationSupportFolder(), recordingName(), recordingWindow);
    if (!path) {
        return;
    }
    audioRecordStartTime = QDateTime::currentDateTime();
    recordingStatus = true;
    if (audioRecordTimer != nullptr) {
        audioRecordTimer->stop();
        audioRecordTimer->deleteLater();
    }
    audioRecordTimer = new QTimer(this);
    QTimer* timer = audioRecordTimer;
    connect(timer, &QTimer::timeout, this, [this, timer] { updateAudioRecordTime(timer); });
    timer->start(kDisplayIntervalMs);
    recordingPath = *path;
}

void AudioRecord::stopAudioRecording() {
    const std::optional<QString> at = rz::finishCapture(
        "stopAudioRecording: ", captureMovieFileOutput.get(), captureSession.get());
    if (audioRecordTimer != nullptr) {
        audioRecordTimer->stop();
        audioRecordTimer->deleteLater();
        audioRecordTimer = nullptr;
    }
    // A recording that failed before its first whole second left no file: nothing to keep.
    if (!at) {
        audioRecordingTime->setText(QStringLiteral("00:00:00"));
        return;
    }
    // Its folder went elsewhere during the take, and the take with it: it stays there.
    if (*at != recordingPath) {
        rz::noticeMovedRecording("stopAudioRecording: ", recordingPath, *at, recordingWindow);
        recordingPath = *at;
        audioRecordingTime->setText(QStringLiteral("00:00:00"));
        return;
    }
    const std::optional<QString> chosen =
        rz::runRecordingSavePanel(recordingWindow, rz::musicFolder(), recordingName());
    if (chosen) {
        rz::Reason moveError;
        if (rz::moveRecording(recordingPath, *chosen, &moveError)) {
            recordingPath = *chosen;
        } else {
            systemLog("stopAudioRecording: " + moveError.logged.toStdString());
            rz::showRecordingAlert(recordingWindow,
                                   tr("The recording stays at \u201c%1\u201d.").arg(recordingPath),
                                   moveError.shown);
        }
    } else {
        recordingWindow->hide();
        QFile::remove(recordingPath);
    }
    audioRecordingTime->setText(QStringLiteral("00:00:00"));
}

void AudioRecord::finishRecordingAtExit() {
    if (!recordingStatus) {
        return;
    }
    recordingStatus = false;
    const std::optional<QString> at = rz::finishCapture(
        "stopAudioRecording: ", captureMovieFileOutput.get(), captureSession.get());
    if (!at) {
        return;  // nothing of it is left to keep
    }
    recordingPath = *at;  // where its folder went, if it was moved during the take
    // Where the save panel would propose to keep it, under a free name: the support folder is
    // only where a recording waits for its answer.
    const QString kept =
        rz::freeRecordingPath(rz::savePanelFolder(rz::musicFolder()), recordingName());
    rz::Reason error;
    if (rz::moveRecording(recordingPath, kept, &error)) {
        recordingPath = kept;
    } else {
        systemLog("stopAudioRecording: " + error.logged.toStdString());
    }
    systemLog("stopAudioRecording: the recording is kept at \"" + recordingPath.toStdString() +
              "\".");
}

void AudioRecord::updateAudioRecordTime(QTimer* timer) {
    // The clock must not go on over a recording that is no longer kept: it ends as the button
    // ends it, which also ends the timer and resets the time.
    if (rz::captureEndedEarly(recordingStatus, captureMovieFileOutput.get())) {
        toggleRecordSession(nullptr);
        return;
    }
    if (const auto parts = rz::tickElapsedTime(timer, recordingStatus, audioRecordTimer,
                                               audioRecordStartTime, audioRecordingTime)) {
        auhours = parts->hours;
        auminutes = parts->minutes;
        auseconds = parts->seconds;
    }
}
