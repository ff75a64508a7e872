#pragma once

// Two different big play lists, the same in every program that makes them: the one a killed
// save may leave and the one it was writing.

#include <QList>
#include <QString>

#include "playlist/play_list_entry.h"

namespace rz::test {

// A long list (some 180 kB of file): its save takes long enough for kills to land at every
// stage of it, yet a hundred of them take seconds.
inline constexpr int kBigPlayListEntries = 400;

inline QList<PlayListEntry> bigPlayList(int variant) {
    QList<PlayListEntry> entries;
    entries.reserve(kBigPlayListEntries);
    for (int i = 0; i < kBigPlayListEntries; ++i) {
        PlayListEntry entry;
        entry.track =
            QStringLiteral("/home/player/Music/Lesson %1/take %2 \u00e9.mp3").arg(variant).arg(i);
        entry.displayName = QStringLiteral("take %1 of list %2").arg(i).arg(variant);
        entry.artist = QStringLiteral("Teacher %1").arg(variant);
        entry.duration = int64_t{44100} * (i + variant);
        entry.timescale = 44100;
        entry.bass = static_cast<int16_t>((i + variant) % 257);
        entry.treble = static_cast<int16_t>((i * 7 + variant) % 257);
        entry.markB = entry.duration;
        entries.append(entry);
    }
    return entries;
}

}  // namespace rz::test
