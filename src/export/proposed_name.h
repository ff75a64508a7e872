#pragma once

// The file name the export's save panel proposes for a loaded track.

#include <QString>

namespace rz {

// Any thread. The last path component of `loadedPath`: unchanged when its extension is "avi"
// (any case), else with its extension replaced by "mov" (added when it has none); a FLAC, Ogg,
// Opus, WebM or Matroska track without a picture (`hasVideo` false) gets "m4a" instead.
QString proposedExportName(const QString& loadedPath, bool hasVideo);

// Any thread. For the export of a loop: "STEM - LOOP.m4a", the sound alone in the container of
// sound; the loop's name loses what a file name cannot hold (slashes, leading dots).
QString proposedLoopExportName(const QString& loadedPath, const QString& loopName);

}  // namespace rz
