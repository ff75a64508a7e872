/*
 * Works out a recorder's running time afresh on each tick and writes it to a label. The tick
 * subtracts the start from the wall clock, splits the seconds and joins the padded parts, so no
 * count is carried over and a skipped tick loses no time.
 */
#include "record/elapsed_time.h"

#include <cmath>
#include <cstdint>

#include <QLabel>
#include <QTimer>

#include "ui/run_loop_mode.h"

namespace rz {
namespace {

constexpr double kSecondsPerHour = 3600.0;
constexpr double kSecondsPerMinute = 60.0;

QString part(int value) {
    return value < 10 ? QStringLiteral("0%1").arg(value) : QString::number(value);
}

}  // namespace

ElapsedTime splitElapsedTime(double seconds) {
    // NaN and infinity count as zero too, since casting them to an integer is undefined. 3675.9
    // gives 1 hour, leaves 75.9, then 1 minute, leaves 15.9, which is cut to 15.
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

std::optional<ElapsedTime> tickElapsedTime(QTimer* timer, bool recording, QTimer*& current,
                                           const QDateTime& start, QLabel* field) {
    // Tested before `recording`, so the ending tick waits as well; the timer keeps running and a
    // later tick does the work.
    if (userIsTrackingOrModal()) {
        return std::nullopt;
    }
    if (!recording) {
        timer->stop();
        // Deleted later because this runs inside the timer's own timeout signal.
        timer->deleteLater();
        if (current == timer) {
            current = nullptr;
        }
        field->setText(QStringLiteral("00:00:00"));
        return std::nullopt;
    }
    const double elapsed =
        static_cast<double>(start.msecsTo(QDateTime::currentDateTime())) / 1000.0;
    const ElapsedTime parts = splitElapsedTime(elapsed);
    field->setText(elapsedTimeText(parts));
    return parts;
}

}  // namespace rz
