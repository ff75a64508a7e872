/*
 * Arithmetic and text for times held as a count of units plus a scale. Sums and differences go
 * through QTMakeTimeScaled, which brings the second operand to the first one's scale, so its
 * rounding applies to them too. An indefinite time carries through each operation and has no text.
 */
#include "media/common/qt_time.h"

#include <cstdio>

namespace rz::media {

namespace {
// 128-bit intermediates: an hour at 192 kHz rescaled to another 192 kHz scale fits 64 bits, but
// a damaged play-list entry may hold anything.
__extension__ using Wide = __int128;
}  // namespace

QTTime QTMakeTime(int64_t timeValue, int32_t timeScale) {
    return QTTime{timeValue, timeScale, 0};
}

QTTime QTIndefiniteTime() {
    return QTTime{0, 1, QTTime::kIndefinite};
}

QTTimeRange QTMakeTimeRange(QTTime time, QTTime duration) {
    return QTTimeRange{time, duration};
}

QTTime QTMakeTimeScaled(QTTime time, int32_t scale) {
    if (time.isIndefinite() || time.timeScale == 0 || scale == 0) {
        return QTIndefiniteTime();
    }
    if (time.timeScale == scale) {
        return time;
    }
    const Wide product = static_cast<Wide>(time.timeValue) * scale;
    // Division truncates toward zero, so half a divisor is first added away from zero. 1001 units
    // at 30000 become 48048000 / 30000 = 1601.6 at 48000, and adding 15000 before dividing gives
    // 1602; -1001 gives -1602.
    const Wide half = time.timeScale / 2;
    const Wide rounded = (product >= 0 ? product + half : product - half) / time.timeScale;
    return QTTime{static_cast<int64_t>(rounded), scale, 0};
}

QTTime QTTimeIncrement(QTTime time, QTTime increment) {
    if (time.isIndefinite() || increment.isIndefinite()) {
        return QTIndefiniteTime();
    }
    const QTTime other = QTMakeTimeScaled(increment, time.timeScale);
    // Catches a zero scale on either operand, which the flag test above lets through.
    if (other.isIndefinite()) {
        return QTIndefiniteTime();
    }
    return QTTime{time.timeValue + other.timeValue, time.timeScale, 0};
}

QTTime QTTimeDecrement(QTTime time, QTTime decrement) {
    if (decrement.isIndefinite()) {
        return QTIndefiniteTime();
    }
    // Changes only this by-value copy. Rounding is symmetric about zero, so subtracting a time
    // takes off exactly what adding it would put on.
    decrement.timeValue = -decrement.timeValue;
    return QTTimeIncrement(time, decrement);
}

std::optional<std::string> QTStringFromTime(QTTime time) {
    if (time.isIndefinite() || time.timeScale <= 0) {
        return std::nullopt;
    }
    const int64_t scale = time.timeScale;
    const bool negative = time.timeValue < 0;
    // The magnitude of INT64_MIN does not fit; one unit less is indistinguishable in the text.
    uint64_t v = negative ? static_cast<uint64_t>(-(time.timeValue + 1)) + 1
                          : static_cast<uint64_t>(time.timeValue);
    const uint64_t perSecond = static_cast<uint64_t>(scale);
    const uint64_t perMinute = perSecond * 60;
    const uint64_t perHour = perMinute * 60;
    const uint64_t perDay = perHour * 24;
    // Each step takes the whole units and leaves the remainder for the next. 54036900 at scale 600
    // is 90061.5 s and prints as "1:01:01:01.50/600".
    const uint64_t days = v / perDay;
    v %= perDay;
    const uint64_t hours = v / perHour;
    v %= perHour;
    const uint64_t minutes = v / perMinute;
    v %= perMinute;
    const uint64_t seconds = v / perSecond;
    // Truncation keeps this at 99 or less, so 1.999 s shows 01.99 and nothing carries into the
    // seconds.
    const uint64_t hundredths = (v % perSecond) * 100 / perSecond;
    char text[96];
    std::snprintf(text, sizeof text, "%s%llu:%02llu:%02llu:%02llu.%02llu/%lld", negative ? "-" : "",
                  static_cast<unsigned long long>(days), static_cast<unsigned long long>(hours),
                  static_cast<unsigned long long>(minutes),
                  static_cast<unsigned long long>(seconds),
                  static_cast<unsigned long long>(hundredths), static_cast<long long>(scale));
    return std::string(text);
}

}  // namespace rz::media
