/*
 * Builds a sound capture chain, starts recordings on it and ends them, for recorders that hold the
 * chain's parts in fields of their own. openCaptureChain fills those fields, startCaptureInto
 * works on the session and output it left, and finishCapture closes the file before it stops the
 * session, which the next start can run again. Nothing is kept here between calls: a null output
 * is how a build that ended early shows itself to startCaptureInto. During a take,
 * captureEndedEarly compares the recorder's flag with what the output is doing.
 */
#include "record/capture_chain.h"

#include <string>

#include <QCoreApplication>

#include "base/system_log.h"
#include "media/capture/capture_device.h"
#include "media/capture/capture_movie_file_output.h"
#include "media/capture/capture_session.h"
#include "record/recording_file.h"
#include "ui/notice.h"
#include "ui/run_loop_mode.h"

using rz::media::QTCaptureDevice;
using rz::media::QTCaptureDeviceInput;
using rz::media::QTCaptureMovieFileOutput;
using rz::media::QTCaptureSession;
using rz::media::QTMediaTypeSound;

namespace rz {

std::optional<QString> startCaptureInto(std::string_view logPrefix, QTCaptureSession* session,
                                        QTCaptureMovieFileOutput* output, const QString& folder,
                                        const QString& name, QWidget* window) {
    // With no session there is no chain to start, and this ends without a notice or a log line.
    if (!session) {
        return std::nullopt;
    }
    // finishCapture leaves the session stopped, so a second take on the same chain starts it again
    // here. Whether that worked is read back from isRunning() below.
    if (!session->isRunning()) {
        session->startRunning();
    }
    if (!session->isRunning() || !output) {
        // The chain logged why when it was made; the user pressing record hears of it now.
        showNotice(
            window, QCoreApplication::translate("Recorder", "No sound input was found."),
            QCoreApplication::translate("Recorder",
                                        "Connect a microphone or an audio interface, then press "
                                        "record again."));
        return std::nullopt;
    }
    Reason error;
    const QString path = freeRecordingPath(folder, name);
    std::string outputError;
    // The folder comes first: if it cannot be made, the output is not asked to write and `error`
    // holds the reason. If the output refuses instead, `error` is still empty and `outputError`
    // has it.
    if (!makeRecordingFolder(folder, &error) ||
        !output->recordToOutputFileURL(path.toStdString(), &outputError)) {
        if (error.isEmpty()) {
            // The media layer's reasons are English.
            error = Reason::as(QString::fromStdString(outputError));
        }
        systemLog(std::string(logPrefix) + error.logged.toStdString());
        showRecordingAlert(
            window, QCoreApplication::translate("Recording", "The recording could not start."),
            error.shown);
        return std::nullopt;
    }
    return path;
}

void openCaptureChain(std::string_view logPrefix, std::shared_ptr<QTCaptureSession>& session,
                      std::shared_ptr<QTCaptureDevice>& device,
                      std::shared_ptr<QTCaptureDeviceInput>& input,
                      std::shared_ptr<QTCaptureMovieFileOutput>& output) {
    // An earlier output lets go of its file when the old session goes.
    output.reset();
    // Cleared before the build, so that a step failing below leaves null here and not a part of
    // the old chain.
    input.reset();
    session = std::make_shared<QTCaptureSession>();
    device = QTCaptureDevice::defaultInputDeviceWithMediaType(QTMediaTypeSound);
    const std::string prefix(logPrefix);
    std::string error;
    if (!device || !device->open(&error)) {
        device.reset();
        systemLog(prefix + "Unable to open audio device.");
        return;
    }
    input = std::make_shared<QTCaptureDeviceInput>(device);
    if (!session->addInput(input, &error)) {
        systemLog(prefix + "Unable to setup audio capture.");
        return;
    }
    output = std::make_shared<QTCaptureMovieFileOutput>();
    // A build that ends above this line leaves a session that was not started, which
    // AudioRecord::setupAudioRecordSession takes as a chain to replace.
    session->startRunning();
    if (!session->addOutput(output, &error)) {
        systemLog(prefix + "Unable to setup audio record file.");
    }
}

std::optional<QString> finishCapture(std::string_view logPrefix, QTCaptureMovieFileOutput* output,
                                     QTCaptureSession* session) {
    std::string error;
    // Passing no URL ends the take. A false result is logged but does not return: the session must
    // still stop, and the file may hold what came before the failure.
    if (output != nullptr && !output->recordToOutputFileURL(std::nullopt, &error)) {
        systemLog(std::string(logPrefix) + error);
    }
    if (session != nullptr && session->isRunning()) {
        session->stopRunning();
    }
    const std::optional<std::string> at = output ? output->finishedFileURL() : std::nullopt;
    return at ? std::optional(QString::fromStdString(*at)) : std::nullopt;
}

void noticeMovedRecording(std::string_view logPrefix, const QString& recorded, const QString& at,
                          QWidget* window) {
    systemLog(std::string(logPrefix) + "the recording \"" + recorded.toStdString() +
              "\" was moved with its folder during the take; it is at \"" + at.toStdString() +
              "\".");
    showRecordingAlert(
        window,
        QCoreApplication::translate("Recording", "The recording is at \u201c%1\u201d.").arg(at),
        QCoreApplication::translate("Recording",
                                    "Its folder was moved while it was being recorded, so it "
                                    "was kept there, whole, and not moved again."));
}

bool captureEndedEarly(bool recording, const QTCaptureMovieFileOutput* output) {
    return recording && output != nullptr && !output->isRecording() && !userIsTrackingOrModal();
}

}  // namespace rz
