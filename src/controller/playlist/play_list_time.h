#pragma once

#include <cstdint>

#include <QString>

namespace rz {

// The text of a play-list time column: the long time text cut to the minutes and seconds that
// matter ("00:5.25", "03:25.5", "01:02:5.00"). Empty for a time that has no text (a time scale
// of 0).
QString playListTimeText(int64_t value, int32_t timeScale);

}  // namespace rz
