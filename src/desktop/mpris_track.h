#pragma once

// What MPRIS says of the loaded track: its metadata, and positions in microseconds, which is
// how MPRIS counts them, against the movie's own units.

#include <cstdint>

#include <QString>
#include <QVariantMap>

class QTMovie;
class RZController;

namespace rz {

// The object path MPRIS names a track by, the same for the same file every time.
QString mprisTrackId(const QString& path);
// MPRIS's name for "no track loaded".
QString mprisNoTrackId();

// Any thread:
// `value` units of `scale` a second as microseconds (and back), rounded toward zero, without
// overflowing on any value a movie can hold. A scale of 0 or less gives 0.
int64_t microsecondsOf(int64_t value, int32_t scale);
int64_t unitsOf(int64_t microseconds, int32_t scale);

// mpris:trackid, mpris:length, xesam:title, xesam:url and, when the file names them,
// xesam:artist and xesam:album of `movie`, opened from `path`, found as the play list finds
// them. Reads the file's tags, so it takes a while: GUI thread, with the controller.
QVariantMap mprisMetadataOf(const RZController& controller, const QTMovie& movie,
                            const QString& path);

}  // namespace rz
