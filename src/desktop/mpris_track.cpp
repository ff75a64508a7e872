#include "desktop/mpris_track.h"

#include <limits>

#include <QCryptographicHash>

namespace rz {
namespace {

constexpr int64_t kMicroseconds = 1'000'000;
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

// whole * per + rest * per / divisor, or the end of the range it would pass. |rest| < divisor
// and both factors stay below 2^31, so the second product always fits.
int64_t scaled(int64_t whole, int64_t rest, int64_t per, int64_t divisor) {
    const int64_t limit = kMax / per - 1;  // one less: the rest still has to fit on top
    if (whole > limit) {
        return kMax;
    }
    if (whole < -limit) {
        return kMin;
    }
    return whole * per + rest * per / divisor;
}

}  // namespace

QString mprisTrackId(const QString& path) {
    // An object path allows only [A-Za-z0-9_] in its elements; a file's path allows anything.
    const QByteArray digest =
        QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha1).toHex();
    return QStringLiteral("/org/rehearza/Rehearza/track/") + QString::fromLatin1(digest);
}

QString mprisNoTrackId() {
    return QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack");
}

int64_t microsecondsOf(int64_t value, int32_t scale) {
    if (scale <= 0) {
        return 0;
    }
    return scaled(value / scale, value % scale, kMicroseconds, scale);
}

int64_t unitsOf(int64_t microseconds, int32_t scale) {
    if (scale <= 0) {
        return 0;
    }
    return scaled(microseconds / kMicroseconds, microseconds % kMicroseconds, scale, kMicroseconds);
}

}  // namespace rz
