#pragma once

// The capture chain both recorders build, a session taking the default sound input into a
// movie-file output, and the end of a recording on it. GUI thread.

#include <memory>
#include <optional>
#include <string_view>

#include <QString>

namespace rz::media {
class QTCaptureDevice;
class QTCaptureDeviceInput;
class QTCaptureMovieFileOutput;
class QTCaptureSession;
}  // namespace rz::media

class QWidget;

namespace rz {

// Replaces the chain held in the four fields with a new one, step by step: a new `session`,
// the default sound input opened as `device`, its `input` added, the session started and a new
// `output` added. The first step that fails ends the build with one line in the system log,
// `logPrefix` followed by "Unable to open audio device." (`device` is then cleared), "Unable to
// setup audio capture." or "Unable to setup audio record file."; what was made before it stays.
void openCaptureChain(std::string_view logPrefix,
                      std::shared_ptr<rz::media::QTCaptureSession>& session,
                      std::shared_ptr<rz::media::QTCaptureDevice>& device,
                      std::shared_ptr<rz::media::QTCaptureDeviceInput>& input,
                      std::shared_ptr<rz::media::QTCaptureMovieFileOutput>& output);

// Starts `output` recording into a free name for `name` in `folder` (made when missing), so that
// no recording takes an earlier one's place, starting `session` first. Gives the file's path,
// or nothing when there is no running chain to record with, or when the recording could not
// start: that is logged after `logPrefix` with its reason and shown in an alert on `window`.
std::optional<QString> startCaptureInto(std::string_view logPrefix,
                                        rz::media::QTCaptureSession* session,
                                        rz::media::QTCaptureMovieFileOutput* output,
                                        const QString& folder, const QString& name,
                                        QWidget* window);

// Finishes the recording `output` is writing, so that its file is complete, and stops
// `session` when it runs; either may be null. A recording that had ended early (the device was
// lost, the disk filled up) is logged after `logPrefix` with its reason: its file holds what
// came before. Gives where the recording's file is now (its folder may have been moved during
// the take), or none when no file of it is left.
std::optional<QString> finishCapture(std::string_view logPrefix,
                                     rz::media::QTCaptureMovieFileOutput* output,
                                     rz::media::QTCaptureSession* session);

// A finished recording is at `at`, not at `recorded` where it was begun: its folder was moved
// during the take. Logged after `logPrefix` and told in an alert on `window`, naming the place.
void noticeMovedRecording(std::string_view logPrefix, const QString& recorded, const QString& at,
                          QWidget* window);

// A recorder that is `recording` into `output` should end now, as its stop button would: the
// output stopped writing by itself (the disk filled up, the device was lost), so nothing more
// is kept. Not while the user holds a control or a dialog is up, where a stop's save panel
// has no place; a later tick ends it.
bool captureEndedEarly(bool recording, const rz::media::QTCaptureMovieFileOutput* output);

}  // namespace rz
