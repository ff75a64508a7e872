#pragma once

#include <QColor>

namespace rz {

// The colour of the scales and level read-outs for a stored "TextColor": 0 cyan, 1 white,
// 2 orange; anything else green.
QColor textColorForSetting(int stored);

}  // namespace rz
