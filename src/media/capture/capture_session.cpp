/*
 * Joins one input's stream to one output and gates sound by pausing or unpausing the device. Input
 * and output may be added in either order, even while running; whichever comes second connects the
 * output to the stream. Stopping keeps both attached, so the session can start again.
 */
#include "media/capture/capture_session.h"

#include <optional>

#include "media/capture/capture_device.h"
#include "media/capture/capture_movie_file_output.h"
#include "media/capture/capture_stream.h"

namespace rz::media {

QTCaptureSession::QTCaptureSession() = default;

QTCaptureSession::~QTCaptureSession() {
    stopRunning();
    // The output is shared and may outlive the session, so its stream and its raw back pointer are
    // cleared here; a non-null session_ would make another session's addOutput refuse it.
    if (output_) {
        output_->connectSource(nullptr);
        output_->session_ = nullptr;
    }
}

bool QTCaptureSession::addInput(std::shared_ptr<QTCaptureDeviceInput> input, std::string* error) {
    std::string reason;
    if (!input || !input->device()) {
        reason = "No input was given to capture from.";
    } else if (!input->device()->isOpen()) {
        reason = "The sound input device is not open.";
    } else if (input_) {
        reason = "The session captures from an input already.";
    }
    if (!reason.empty()) {
        if (error) {
            *error = reason;
        }
        return false;
    }
    input_ = std::move(input);
    if (output_) {
        output_->connectSource(input_->device()->stream());
    }
    return true;
}

bool QTCaptureSession::addOutput(std::shared_ptr<QTCaptureMovieFileOutput> output,
                                 std::string* error) {
    std::string reason;
    if (!output) {
        reason = "No output was given to record to.";
    } else if (output_) {
        reason = "The session records to an output already.";
    } else if (output->session_ != nullptr) {
        reason = "The output belongs to another session.";
    }
    if (!reason.empty()) {
        if (error) {
            *error = reason;
        }
        return false;
    }
    // The move empties the parameter, so the lines below go through output_.
    output_ = std::move(output);
    output_->session_ = this;
    if (input_) {
        output_->connectSource(input_->device()->stream());
    }
    return true;
}

void QTCaptureSession::startRunning() {
    if (!input_ || !input_->device()->isOpen()) {
        return;
    }
    input_->device()->stream()->setPaused(false);
    running_ = true;
}

void QTCaptureSession::stopRunning() {
    // The recording is finished while the device still delivers, and only then is the device
    // paused.
    if (output_) {
        output_->recordToOutputFileURL(std::nullopt);
    }
    if (input_) {
        input_->device()->stream()->setPaused(true);
    }
    running_ = false;
}

bool QTCaptureSession::isRunning() const {
    // running_ only records the request; a lost device turns the answer false while running_ stays
    // true.
    return running_ && input_ && input_->device()->stream()->isDelivering();
}

}  // namespace rz::media
