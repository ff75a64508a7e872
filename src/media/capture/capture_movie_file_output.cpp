/*
 * Runs one recording at a time and keeps the outcome of the last. The same call starts and
 * finishes: it ends the current recording, copies its counts, location and error into members,
 * then starts another if a path was given. Length, size and error are read from the recording
 * while it is held, and from those copies afterwards.
 */
#include "media/capture/capture_movie_file_output.h"

#include "media/capture/capture_recording.h"
#include "media/capture/capture_stream.h"

namespace rz::media {

QTCaptureMovieFileOutput::QTCaptureMovieFileOutput() = default;

QTCaptureMovieFileOutput::~QTCaptureMovieFileOutput() {
    recordToOutputFileURL(std::nullopt);
}

bool QTCaptureMovieFileOutput::recordToOutputFileURL(const std::optional<std::string>& path,
                                                     std::string* error) {
    // The old recording goes first because the stream's ring allows a single consumer.
    if (recording_) {
        std::string reason;
        const bool finished = recording_->finish(&reason);
        // `finish` has joined the writer thread, so these counts are final.
        finishedFrames_ = recording_->durableFrames();
        finishedBytes_ = recording_->durableBytes();
        finishedAt_.reset();
        if (!recording_->location().empty()) {
            finishedAt_ = recording_->location();
        }
        recording_.reset();
        error_ = reason;
        if (!path) {
            if (error) {
                *error = reason;
            }
            return finished;
        }
    }
    if (!path) {
        return true;
    }
    std::string reason;
    if (path->empty()) {
        reason = "No file was given to record to.";
    } else if (!source_) {
        reason = "The movie-file output is not connected to a sound input.";
    } else if (!source_->isOpen()) {
        reason = "The sound input device is not open.";
    } else {
        recording_ = CaptureRecording::start(source_, *path, &reason);
    }
    if (!recording_) {
        if (error) {
            *error = reason;
        }
        return false;
    }
    // Reached only after a successful start; a failed one reports through `error` alone and leaves
    // the last take's results readable.
    error_.clear();
    finishedAt_.reset();
    finishedFrames_ = 0;
    finishedBytes_ = 0;
    return true;
}

bool QTCaptureMovieFileOutput::isRecording() const {
    // A recording that ended by itself stays held until the next `recordToOutputFileURL`, so the
    // pointer alone is not enough.
    return recording_ != nullptr && !recording_->hasEnded();
}

std::optional<std::string> QTCaptureMovieFileOutput::outputFileURL() const {
    if (!recording_) {
        return std::nullopt;
    }
    return recording_->path();
}

std::optional<std::string> QTCaptureMovieFileOutput::finishedFileURL() const {
    return finishedAt_;
}

QTTime QTCaptureMovieFileOutput::recordedDuration() const {
    const int64_t frames = recording_ ? recording_->durableFrames() : finishedFrames_;
    // The sample rate is the time scale, so no rounding occurs: 72,000 frames at 48 kHz are
    // exactly 1.5 s.
    return QTMakeTime(frames, CaptureStream::kSampleRate);
}

int64_t QTCaptureMovieFileOutput::recordedFileSize() const {
    return recording_ ? recording_->durableBytes() : finishedBytes_;
}

std::string QTCaptureMovieFileOutput::recordingError() const {
    return recording_ ? recording_->error() : error_;
}

void QTCaptureMovieFileOutput::connectSource(std::shared_ptr<CaptureStream> source) {
    // A recording in progress shares ownership of its own stream and keeps it; the new source
    // serves the next start.
    source_ = std::move(source);
}

}  // namespace rz::media
