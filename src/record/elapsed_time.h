#pragma once

// The elapsed-time text of both recorders ("00:01:15", "100:00:00"). Pure functions; GUI thread
// (they build QStrings).

#include <optional>

#include <QDateTime>
#include <QString>

class QLabel;
class QTimer;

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

// One tick of a recorder's once-a-second display timer `timer`, a timer of the default run-loop
// mode: it passes while the user holds a control or a dialog is up. Once the recording has
// ended the timer is stopped and given up (forgotten in `current` if it is the one held there)
// and `field` reads "00:00:00"; otherwise `field` shows the time since `start`, which is given
// back. Nothing is given back when the tick changed nothing or ended the timer.
std::optional<ElapsedTime> tickElapsedTime(QTimer* timer, bool recording, QTimer*& current,
                                           const QDateTime& start, QLabel* field);

}  // namespace rz
