#pragma once

// Writes the sound of a capture session into a QuickTime movie file (AAC). The file is a
// fragmented movie synced to disk every second, so a crash, a kill, a lost device or a full disk
// keeps everything up to the last second, and the file plays while it is being written.
//
// Threads: every member is GUI thread only (the thread that drives the capture chain). Encoding
// and writing happen on a writer thread of the output's own.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "media/common/qt_time.h"

namespace rz::media {

class QTCaptureSession;

class CaptureRecording;  // private: the writer thread of one recording
class CaptureStream;

class QTCaptureMovieFileOutput {
public:
    // GUI thread.
    QTCaptureMovieFileOutput();
    // GUI thread. Finishes a recording in progress.
    ~QTCaptureMovieFileOutput();
    QTCaptureMovieFileOutput(const QTCaptureMovieFileOutput&) = delete;
    QTCaptureMovieFileOutput& operator=(const QTCaptureMovieFileOutput&) = delete;

    // GUI thread. With a path: starts writing a new movie there with the sound captured from
    // now on (a recording in progress is finished first). The output must belong to a session
    // with an input; the sound comes while the session runs. Never replaces an existing file.
    // False, with the reason in `error` and no file made, when the folder is missing or cannot
    // be written, a file of that name exists or the output has no input.
    //
    // With none: finishes the recording, so that the file is complete when this returns. False,
    // with the reason, when the recording ended early (the device was lost, the disk filled up):
    // the file then holds what was captured up to its last complete second, and is removed
    // when not one second was complete.
    bool recordToOutputFileURL(const std::optional<std::string>& path,
                               std::string* error = nullptr);

    // GUI thread. A recording was started and has not ended; false once it ended by itself
    // (see `recordingError`).
    bool isRecording() const;
    // GUI thread. The file being written, from the start of a recording until it is finished.
    std::optional<std::string> outputFileURL() const;
    // GUI thread. Where the file of the last finished recording is: where it was made, or
    // where its folder was moved to during the take. None when no file of it is left (not one
    // second was complete, or it was deleted) or before a recording was finished.
    std::optional<std::string> finishedFileURL() const;
    // GUI thread. The sound and the bytes safely in the file of the current recording, or of
    // the last one once it is finished (the complete file).
    QTTime recordedDuration() const;
    int64_t recordedFileSize() const;
    // GUI thread. Why the current or last recording ended early; empty when it did not.
    std::string recordingError() const;

private:
    friend class QTCaptureSession;  // connects the output to the sound of its input
    void connectSource(std::shared_ptr<CaptureStream> source);

    std::shared_ptr<CaptureStream> source_;
    std::unique_ptr<CaptureRecording> recording_;
    QTCaptureSession* session_ = nullptr;    // the session that holds the output, if any
    std::optional<std::string> finishedAt_;  // of the last finished recording
    int64_t finishedFrames_ = 0;
    int64_t finishedBytes_ = 0;
    std::string error_;
};

}  // namespace rz::media
