#include "record/elapsed_time.h"

#include <cmath>
#include <cstdint>

namespace rz {
namespace {

constexpr double kSecondsPerHour = 3600.0;
constexpr double kSecondsPerMinute = 60.0;

QString part(int value) {
    return value < 10 ? QStringLiteral("0%1").arg(value) : QString::number(value);
}

}  // namespace

ElapsedTime splitElapsedTime(double seconds) {
    double rest = std::isfinite(seconds) && seconds > 0.0 ? seconds : 0.0;
    const auto hours = static_cast<int64_t>(rest / kSecondsPerHour);
    rest -= static_cast<double>(hours) * kSecondsPerHour;
    const auto minutes = static_cast<int64_t>(rest / kSecondsPerMinute);
    rest -= static_cast<double>(minutes) * kSecondsPerMinute;
    return {static_cast<int>(hours), static_cast<int>(minutes), static_cast<int>(rest)};
}

QString elapsedTimeText(const ElapsedTime& time) {
    return part(time.hours) + QLatin1Char(':') + part(time.minutes) + QLatin1Char(':') +
           part(time.seconds);
}

}  // namespace rz
