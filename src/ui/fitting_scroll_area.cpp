#include "ui/fitting_scroll_area.h"

#include <QEvent>

namespace rz {

FittingScrollArea::FittingScrollArea(QWidget* parent) : QScrollArea(parent) {
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    // Tab goes to the controls inside, and the area scrolls to show the one that has focus.
    setFocusPolicy(Qt::NoFocus);
    // The viewport's own events: its content's new minimum reaches the window through them.
    viewport()->installEventFilter(this);
}

void FittingScrollArea::setLimit(const QSize& limit) {
    limit_ = limit;
    updateGeometry();
}

QSize FittingScrollArea::wholeSize() const {
    const QWidget* content = widget();
    if (content == nullptr) {
        return QScrollArea::minimumSizeHint();
    }
    const int frame = 2 * frameWidth();
    return content->minimumSizeHint().expandedTo(content->minimumSize()) + QSize(frame, frame);
}

QSize FittingScrollArea::minimumSizeHint() const {
    const QSize whole = wholeSize();
    return limit_.isEmpty() ? whole : whole.boundedTo(limit_);
}

QSize FittingScrollArea::sizeHint() const {
    const QWidget* content = widget();
    const int frame = 2 * frameWidth();
    return content != nullptr ? content->sizeHint() + QSize(frame, frame) : QScrollArea::sizeHint();
}

bool FittingScrollArea::eventFilter(QObject* watched, QEvent* event) {
    // The content's layout changed (a row shown, a longer text): the window must know its new
    // minimum.
    if (watched == viewport() && event->type() == QEvent::LayoutRequest) {
        updateGeometry();
    }
    return QScrollArea::eventFilter(watched, event);
}

}  // namespace rz
