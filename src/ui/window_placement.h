#pragma once

#include <QRect>

class QWidget;

namespace rz {

// Puts a top-level window at `frame` (its inside, as QWidget::geometry), moved and, where it
// must be, shrunk so that all of it, with the desktop's title bar and borders where they are
// known, lies in `area`; grown to its minimum first, where the area has room. GUI thread.
void placeWithin(QWidget* window, QRect frame, const QRect& area);

}  // namespace rz
