/*
 * Fits a window's requested inner rectangle into an area by taking the decorations off the area,
 * then settling size before position.
 */
#include "ui/window_placement.h"

#include <algorithm>

#include <QMargins>
#include <QWidget>

namespace rz {

void placeWithin(QWidget* window, QRect frame, const QRect& area) {
    if (area.isEmpty()) {
        window->setGeometry(frame);
        return;
    }
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    const QMargins decorations(inner.left() - outer.left(), inner.top() - outer.top(),
                               outer.right() - inner.right(), outer.bottom() - inner.bottom());
    const QRect room = area.marginsRemoved(decorations);
    const QSize least = window->minimumSizeHint().expandedTo(window->minimumSize());
    // The room's limit is applied last, so it wins over the minimum size.
    frame.setWidth(std::min(std::max(frame.width(), least.width()), room.width()));
    frame.setHeight(std::min(std::max(frame.height(), least.height()), room.height()));
    // The size capped above keeps the clamp's bounds in order; with room from 0 to 99 and width
    // 40, left may reach 99 - 40 + 1 = 60.
    frame.moveLeft(std::clamp(frame.left(), room.left(), room.right() - frame.width() + 1));
    frame.moveTop(std::clamp(frame.top(), room.top(), room.bottom() - frame.height() + 1));
    window->setGeometry(frame);
}

}  // namespace rz
