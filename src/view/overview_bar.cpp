/*
 * Keeps the track's outline in an image and lays the passage, the stretch in view and the playhead
 * over it at each paint. paintEvent() calls updateOutline() first, which redraws the image only
 * when it was marked stale or the peaks' generation or the pixel size differs, so a moving
 * playhead costs no new outline. A press sets grab_, and the press and each drag step go through
 * moveViewTo(), which scrolls the shared ViewState.
 */
#include "view/overview_bar.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <QMouseEvent>
#include <QPainter>

#include "media/peaks/peaks.h"
#include "view/view_state.h"

namespace rz {

OverviewBar::OverviewBar(ViewState* state, QWidget* parent) : ViewLane(state, parent) {
    setObjectName(QStringLiteral("overviewBar"));
    setFixedHeight(kHeight);
    setToolTip(tr("The whole track: press or drag to see that place"));
    // Only marked here: the redraw waits for the next paint, so several changes in between cost
    // one outline.
    connect(&this->state(), &ViewState::peaksChanged, this, [this] {
        outlineStale_ = true;
        update();
    });
    connect(&this->state(), &ViewState::playheadMoved, this, [this](int64_t before, int64_t now) {
        const int x0 = overviewColumnOf(static_cast<double>(before));
        const int x1 = overviewColumnOf(static_cast<double>(now));
        // A move within one column changes nothing on screen. Otherwise the repaint spans the old
        // and the new column with a pixel on either side, and all between them.
        if (x0 != x1) {
            update(QRect(x0 - 1, 0, 3, height()).united(QRect(x1 - 1, 0, 3, height())));
        }
    });
}

int OverviewBar::overviewColumnOf(double frame) const {
    // At least one frame, so that an empty track does not divide by zero. Frame 250,000 of
    // 1,000,000 on a bar 500 wide is column 125.
    const double length = static_cast<double>(std::max<int64_t>(state().length(), 1));
    return static_cast<int>(std::lround(frame / length * width()));
}

QRect OverviewBar::rangeRect() const {
    const ViewRange& view = state().range();
    const int x0 = overviewColumnOf(view.start());
    // Never narrower than three pixels, so that the mark can still be seen and grabbed when the
    // detail view shows a tiny part of the track.
    const int x1 = std::max(x0 + 3, overviewColumnOf(view.start() + view.span()));
    return {x0, 0, x1 - x0, height()};
}

void OverviewBar::resizeEvent(QResizeEvent* event) {
    // The overview is always the whole track: its width is not the detail view's to take.
    QWidget::resizeEvent(event);
    outlineStale_ = true;
}

// The lane's colours are painted into the outline image, and neither its size nor the peaks'
// generation would tell that they changed.
void OverviewBar::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) {
        outlineStale_ = true;
    }
    ViewLane::changeEvent(event);
}

void OverviewBar::updateOutline() {
    const media::Peaks* peaks = state().peaks();
    const uint64_t generation = peaks != nullptr ? peaks->generation() : 0;
    const qreal dpr = devicePixelRatioF();
    // In device pixels, rounded up so that the image covers the whole bar: 101 wide at a ratio of
    // 1.5 makes 152 columns.
    const QSize size(static_cast<int>(std::ceil(width() * dpr)),
                     static_cast<int>(std::ceil(height() * dpr)));
    if (!outlineStale_ && generation == outlineGeneration_ && outline_.size() == size) {
        return;
    }
    // Noted before the early return below, so that the blank image of a track without peaks is
    // kept too.
    outlineStale_ = false;
    outlineGeneration_ = generation;
    const ViewColours c = colours();
    outline_ = QImage(size, QImage::Format_RGB32);
    outline_.setDevicePixelRatio(dpr);
    outline_.fill(c.laneBackground);
    if (peaks == nullptr || state().length() <= 0) {
        return;
    }
    const int w = size.width();
    std::vector<media::Peaks::Column> columns(static_cast<size_t>(w));
    peaks->columns(0, static_cast<double>(state().length()) / w, columns.data(), w);
    QPainter painter(&outline_);
    // Undoes the scaling the image's pixel ratio gives the painter, so that the loop draws one
    // line for each device pixel.
    painter.scale(1 / dpr, 1 / dpr);
    painter.setPen(c.peak);
    const double centre = size.height() / 2.0;
    const double half = size.height() / 2.0 - 2;
    for (int x = 0; x < w; ++x) {
        const media::Peaks::Column& col = columns[static_cast<size_t>(x)];
        // Columns not known yet keep the background. The others show the outermost values of both
        // channels: with 24 pixels, the centre at 12 and a half of 10, values from -0.5 to 0.5 run
        // from 17 up to 7.
        if (col.known) {
            const double hi = std::max(col.max[0], col.max[1]);
            const double lo = std::min(col.min[0], col.min[1]);
            painter.drawLine(QPointF(x + 0.5, centre - hi * half),
                             QPointF(x + 0.5, centre - lo * half));
        }
    }
}

void OverviewBar::paintEvent(QPaintEvent*) {
    updateOutline();
    QPainter painter(this);
    const ViewColours c = colours();
    painter.drawImage(QPointF(0, 0), outline_);
    if (state().length() <= 0) {
        return;
    }
    const ViewPassage& passage = state().passage();
    if (passage.shown) {
        // The two marks may stand in either order, and a passage narrower than a column still gets
        // one pixel.
        const int xa = overviewColumnOf(static_cast<double>(std::min(passage.a, passage.b)));
        const int xb = overviewColumnOf(static_cast<double>(std::max(passage.a, passage.b)));
        painter.fillRect(QRect(xa, height() - 3, std::max(1, xb - xa), 3), c.passage);
    }
    if (!state().range().isWhole()) {
        QColor fill = c.range;
        fill.setAlpha(90);
        const QRect shown = rangeRect();
        painter.fillRect(shown, fill);
        painter.setPen(QPen(c.loopEdge, 1));
        // A one-pixel pen draws the right and bottom edges just outside the rectangle, so it is
        // shrunk to keep them within the bar.
        painter.drawRect(shown.adjusted(0, 0, -1, -1));
    }
    painter.fillRect(
        QRect(overviewColumnOf(static_cast<double>(state().playhead().position)), 0, 1, height()),
        c.playhead);
    painter.setPen(c.line);
    painter.drawLine(0, height() - 1, width(), height() - 1);
}

void OverviewBar::moveViewTo(int x) {
    // Gives the frame for the left edge of the view, with the grabbed point staying under the
    // pointer: on a bar 1000 wide, 1,000,000 frames long, column 520 with a grab of 20 gives frame
    // 500,000. Left of the grab the result is negative and is passed on as it is.
    const double frame = static_cast<double>(state().length()) * (x - grab_) / std::max(1, width());
    state().scrollTo(frame);
}

void OverviewBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || state().length() <= 0) {
        return;
    }
    const int x = static_cast<int>(event->position().x());
    // The test below uses the rectangle's own middle row, so only the column counts. With 40
    // pixels marked from 100, a press at 110 grabs at 10 and a press at 300 at 20, the middle.
    const QRect shown = rangeRect();
    // Taken where it was pressed inside the marked stretch; else centred on the press.
    grab_ = shown.contains(x, shown.center().y()) ? x - shown.left() : shown.width() / 2;
    dragging_ = true;
    moveViewTo(x);
}

void OverviewBar::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_) {
        moveViewTo(static_cast<int>(event->position().x()));
    }
}

void OverviewBar::mouseReleaseEvent(QMouseEvent*) {
    dragging_ = false;
}

}  // namespace rz
