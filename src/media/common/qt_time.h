#pragma once

// Times of the media layer: a signed count of units and the number of units per second.
// Plain values; every function here may be called from any thread and is wait-free.

#include <cstdint>
#include <optional>
#include <string>

namespace rz::media {

struct QTTime {
    int64_t timeValue = 0;
    int32_t timeScale = 1;
    int32_t flags = 0;

    static constexpr int32_t kIndefinite = 1;  // flags bit 0

    bool isIndefinite() const { return (flags & kIndefinite) != 0; }
    friend bool operator==(const QTTime&, const QTTime&) = default;
};

struct QTTimeRange {
    QTTime time;
    QTTime duration;
    friend bool operator==(const QTTimeRange&, const QTTimeRange&) = default;
};

QTTime QTMakeTime(int64_t timeValue, int32_t timeScale);
QTTime QTIndefiniteTime();
QTTimeRange QTMakeTimeRange(QTTime time, QTTime duration);

// `time` converted to `scale` units, rounded to the nearest unit. Indefinite stays indefinite,
// and so does a time that has no scale of its own (0) or is asked for one.
QTTime QTMakeTimeScaled(QTTime time, int32_t scale);

// Sum and difference, in the scale of the first operand; indefinite if either is.
QTTime QTTimeIncrement(QTTime time, QTTime increment);
QTTime QTTimeDecrement(QTTime time, QTTime decrement);

// The media layer's standard text "D:HH:MM:SS.ff/scale": days without leading zeros, hours and
// minutes in two digits, seconds in two digits with a truncated two-digit fraction, then the
// scale. A negative time starts with "-". None for an indefinite time or a scale of 0 or less.
std::optional<std::string> QTStringFromTime(QTTime time);

}  // namespace rz::media
