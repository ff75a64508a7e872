#include "engine/time_text.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using rz::media::QTTime;

namespace rz {
namespace {

struct TimeParts {
    bool negative = false;
    int64_t days = 0;
    int64_t hours = 0;
    int64_t minutes = 0;
    double seconds = 0.0;
};

// Days, hours and minutes by truncating 64-bit divisions of the magnitude, the rest as a
// fraction of seconds. A scale of 0 has no parts; a negative scale is taken as its magnitude,
// since no text can make sense of it otherwise.
std::optional<TimeParts> splitTime(QTTime time) {
    if (time.isIndefinite() || time.timeScale == 0) {
        return std::nullopt;
    }
    const int64_t scale = std::llabs(static_cast<int64_t>(time.timeScale));
    TimeParts parts;
    int64_t v = time.timeValue;
    if (v < 0) {
        parts.negative = true;
        v = v == INT64_MIN ? INT64_MAX : -v;
    }
    const int64_t perDay = scale * 86400;
    const int64_t perHour = perDay / 24;
    const int64_t perMinute = perHour / 60;
    const int64_t perSecond = perMinute / 60;
    parts.days = v / perDay;
    v -= parts.days * perDay;
    parts.hours = v / perHour;
    v -= parts.hours * perHour;
    parts.minutes = v / perMinute;
    v -= parts.minutes * perMinute;
    parts.seconds = static_cast<double>(v) / static_cast<double>(perSecond);
    return parts;
}

}  // namespace

// The C library formats into a stack buffer about twice as fast as QString::asprintf, and
// these texts are redrawn ten times a second and on every repaint of the list.
std::optional<QString> stringFromQTTime(QTTime time) {
    const auto parts = splitTime(time);
    if (!parts) {
        return std::nullopt;
    }
    char text[64];
    const int length =
        std::snprintf(text, sizeof text, "%s%lld:%02lld:%02lld:%02.2f", parts->negative ? "-" : "",
                      static_cast<long long>(parts->days), static_cast<long long>(parts->hours),
                      static_cast<long long>(parts->minutes), parts->seconds);
    return QString::fromLatin1(text, length);
}

std::optional<QString> stringFromQTTimeLite(QTTime time) {
    const auto parts = splitTime(time);
    if (!parts) {
        return std::nullopt;
    }
    char text[48];
    const int length =
        std::snprintf(text, sizeof text, "%02lld:%02lld:%02d", static_cast<long long>(parts->hours),
                      static_cast<long long>(parts->minutes), static_cast<int>(parts->seconds));
    return QString::fromLatin1(text, length);
}

std::optional<QString> stringFromQTTimeMark(QTTime time) {
    const auto parts = splitTime(time);
    if (!parts) {
        return std::nullopt;
    }
    constexpr double kHundredths = 100.0;
    // Truncated like the whole seconds of the short form; the tiny lift keeps a mark stored at
    // exactly 1.25 s from reading 1.24 through the binary fraction.
    const auto hundredths = static_cast<int64_t>(parts->seconds * kHundredths + 1e-6);
    char text[48];
    const int length = std::snprintf(
        text, sizeof text, "%02lld:%02lld:%02lld.%02lld", static_cast<long long>(parts->hours),
        static_cast<long long>(parts->minutes), static_cast<long long>(hundredths / 100),
        static_cast<long long>(hundredths % 100));
    return QString::fromLatin1(text, length);
}

}  // namespace rz
