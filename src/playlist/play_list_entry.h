#pragma once

#include <cstdint>

#include <QString>

// One play-list entry as it is inserted or read from the play-list file; inside the controller
// the entries live in the ten parallel arrays.
struct PlayListEntry {
    QString track;
    QString artist = QStringLiteral(" ");
    QString album = QStringLiteral(" ");
    QString displayName;
    int64_t duration = 0;
    int32_t timescale = 600;
    int16_t bass = 128;
    int16_t treble = 128;
    int64_t markA = 0;
    int64_t markB = 0;
};
