#pragma once

// The two texts of a time that the whole window uses. Pure functions; GUI thread (they build
// QStrings).

#include <optional>

#include <QString>

#include "media/common/qt_time.h"

namespace rz {

// Long form "D:HH:MM:S.ss": days without leading zeros, hours and minutes in two digits, seconds
// with two rounded decimals (59.998 s is "0:00:00:60.00", not carried into the minutes); a
// negative time starts with "-". None for an indefinite time or a time scale of 0.
std::optional<QString> stringFromQTTime(rz::media::QTTime time);

// Short form "HH:MM:SS" of the magnitude: hours within the day, whole seconds truncated. None
// for an indefinite time or a time scale of 0.
std::optional<QString> stringFromQTTimeLite(rz::media::QTTime time);

// The text of a mark "HH:MM:SS.cc": the short form with the hundredths, truncated, so that a
// loop can be set on a beat and read back. None as for the short form.
std::optional<QString> stringFromQTTimeMark(media::QTTime time);

}  // namespace rz
