#pragma once

// The file name the export's save panel proposes for a loaded track.

#include <QString>

namespace rz {

// Any thread. The last path component of `loadedPath`: unchanged when its extension is "avi"
// (any case), else with its extension replaced by "mov" (added when it has none); a FLAC, Ogg,
// Opus, WebM or Matroska track without a picture (`hasVideo` false) gets "m4a" instead.
QString proposedExportName(const QString& loadedPath, bool hasVideo);

}  // namespace rz
