#pragma once

// The elapsed-time text of both recorders ("00:01:15", "100:00:00"). Pure functions; GUI thread
// (they build QStrings).

#include <QString>

namespace rz {

struct ElapsedTime {
    int hours = 0;
    int minutes = 0;  // 0-59
    int seconds = 0;  // 0-59
};

// Whole hours, minutes and seconds of `seconds`, each part truncated. A negative time (the
// wall clock was set back during a recording) counts as none.
ElapsedTime splitElapsedTime(double seconds);

// "HH:MM:SS": each part with a leading zero below 10, the hours as wide as they need.
QString elapsedTimeText(const ElapsedTime& time);

}  // namespace rz
