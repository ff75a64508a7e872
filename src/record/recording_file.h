#pragma once

// The recording file of both recorders: where it is written, the save panel that asks where it
// goes, and the move there. GUI thread.

#include <optional>

#include <QString>

#include "base/reason.h"

class QWidget;

namespace rz {

// `folder`/`name`, or, when a file of that name is there already (a recording the user kept
// there, or one that a crash left behind), the first free "Base N.ext" from 2 on: a new
// recording never takes the place of an earlier one.
QString freeRecordingPath(const QString& folder, const QString& name);

// Makes `folder` (and its parents) when it is missing. False, with the reason, when it cannot.
bool makeRecordingFolder(const QString& folder, Reason* error);

// Moves a finished recording to `to`, copying it across file systems. Never replaces a file
// that is there; `to` equal to `from` moves nothing. False, with the reason and the recording
// left at `from`, when it cannot be moved.
bool moveRecording(const QString& from, const QString& to, Reason* error);

// The folder a save panel opened in `folder` starts in: `folder`, or the home folder when
// that is missing.
QString savePanelFolder(const QString& folder);

// The modal save panel in `folder` (see savePanelFolder), proposing `name`;
// the chosen path, or none when the user cancelled.
std::optional<QString> runRecordingSavePanel(QWidget* parent, const QString& folder,
                                             const QString& name);

// A warning about a recording that did not go as the user asked: `text` says what became of
// it, `reason` why.
void showRecordingAlert(QWidget* parent, const QString& text, const QString& reason);

}  // namespace rz
