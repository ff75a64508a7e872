#pragma once

// How MPRIS names the loaded track, and positions in microseconds, which is how MPRIS counts
// them, against the movie's own units. Pure functions; any thread.

#include <cstdint>

#include <QString>

namespace rz {

// The object path MPRIS names a track by, the same for the same file every time.
QString mprisTrackId(const QString& path);
// MPRIS's name for "no track loaded".
QString mprisNoTrackId();

// `value` units of `scale` a second as microseconds (and back), rounded toward zero, without
// overflowing on any value a movie can hold. A scale of 0 or less gives 0.
int64_t microsecondsOf(int64_t value, int32_t scale);
int64_t unitsOf(int64_t microseconds, int32_t scale);

}  // namespace rz
