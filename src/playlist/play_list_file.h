#pragma once

// The play-list file: an XML property list whose root is an array of dictionaries, one per
// entry, with the keys "track", "artist", "album", "displayName", "duration", "timescale",
// "bass" and "treble". GUI thread (it is read once at start-up and written at the end).

#include <QList>
#include <QString>

#include "playlist/play_list_entry.h"

namespace rz {

struct PlayListFileContents {
    QList<PlayListEntry> entries;
    // Empty when the file was read whole. Otherwise what went wrong, for the log: the file is
    // missing ("missing"), unreadable, not a property list, not an array, or some of its
    // entries were skipped.
    QString problem;
    bool missing = false;
    int skipped =
        0;  // entries left out for a missing key, a value of the wrong type or a huge text
    // Entries kept with an unknown length or a flat tone in place of a value out of range.
    int repaired = 0;
};

PlayListFileContents readPlayListFile(const QString& path);

// Whether an XML 1.0 document can hold the text. A play list never holds a path that it cannot;
// other texts are written with such characters replaced.
bool fitsInXml(const QString& text);

// Writes the entries through a temporary file beside `path` that is renamed over it when
// complete (saveFileWhole), so the old file stays whole if anything fails. False, with `error`
// set, on failure.
bool writePlayListFile(const QString& path, const QList<PlayListEntry>& entries, QString* error);

}  // namespace rz
