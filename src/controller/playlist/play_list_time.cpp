/*
 * Turns a media time into short column text by cutting the day count off the long text and
 * dropping zero fields, so "00:00:5.25" shows as "00:5.25".
 */
#include "controller/playlist/play_list_time.h"

#include "engine/time_text.h"

using rz::media::QTMakeTime;

namespace rz {
namespace {

constexpr int kDropDays = 2;     // "D:" before the hours
constexpr int kKeptLength = 10;  // "HH:MM:S.ss" and no more
constexpr double kOneMinute = 60.0;

}  // namespace

QString playListTimeText(int64_t value, int32_t timeScale) {
    const auto text = stringFromQTTime(QTMakeTime(value, timeScale));
    if (!text) {
        return {};
    }
    QString shown = text->mid(kDropDays, kKeptLength);
    shown.replace(QStringLiteral("00:00"), QStringLiteral("00"));
    // Both sides are in time-scale units: at a scale of 600, a value above 36000 is over a minute.
    if (static_cast<double>(value) > kOneMinute * timeScale) {
        shown.remove(QStringLiteral("00:"));
    }
    return shown;
}

}  // namespace rz
