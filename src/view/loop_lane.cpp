/*
 * Stacks overlapping loops on rows whenever the marks change, then paints them and turns mouse
 * gestures into signals. Painting and hit testing both get their rectangles from regionOf, which
 * asks draggedEnds for the ends, so a drag shows at once while the loops in the view state stay
 * untouched. On release the new ends go out in loopChanged, and the lane shows them for good only
 * when the state's loops change. Indices throughout are positions in the state's list, not the
 * sorted order used for stacking.
 */
#include "view/loop_lane.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QPainter>
#include <QToolTip>

#include "view/view_state.h"

namespace rz {

namespace {

constexpr int kDragThreshold = 3;  // a press that moves less than this is a click
constexpr int kEdgeGrab = 4;       // pixels inside a region's ends that take hold of an end
constexpr int kTextPadding = 4;

}  // namespace

LoopLane::LoopLane(ViewState* state, QWidget* parent) : ViewLane(state, parent) {
    setObjectName(QStringLiteral("loopLane"));
    // Without tracking, moves arrive only while a button is down, and the cursor could not change
    // on hover.
    setMouseTracking(true);
    setFixedHeight(kRowHeight);
    connect(&this->state(), &ViewState::marksChanged, this, &LoopLane::stack);
}

void LoopLane::stack() {
    // Each loop in order of its start goes on the first row that is free by then.
    const QList<ViewLoop>& loops = state().loops();
    QList<int> order(loops.size());
    std::iota(order.begin(), order.end(), 0);
    // Sorts indices, not loops, so that `row_` can be filled by loop index. A loop's `a` may lie
    // after its `b`, hence the min; loops with equal starts keep their list order.
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
        return std::min(loops[x].a, loops[x].b) < std::min(loops[y].a, loops[y].b);
    });
    row_ = QList<int>(loops.size(), 0);
    QList<int64_t> rowEnds;
    for (const int i : order) {
        const int64_t a = std::min(loops[i].a, loops[i].b);
        qsizetype row = 0;
        // A row is free when its last loop ends at or before this start. Loops 0–100, 50–150 and
        // 100–200 take rows 0, 1 and 0.
        while (row < rowEnds.size() && rowEnds[row] > a) {
            ++row;
        }
        if (row == rowEnds.size()) {
            rowEnds.append(0);
        }
        rowEnds[row] = std::max(loops[i].a, loops[i].b);
        row_[i] = static_cast<int>(row);
    }
    rows_ = std::max<int>(1, static_cast<int>(rowEnds.size()));
    setFixedHeight(rows_ * kRowHeight);
    update();
}

std::pair<int64_t, int64_t> LoopLane::draggedEnds(int index) const {
    const ViewLoop& loop = state().loops()[index];
    int64_t a = std::min(loop.a, loop.b);
    int64_t b = std::max(loop.a, loop.b);
    if (index != dragIndex_) {
        return {a, b};
    }
    switch (drag_) {
        case Drag::Whole: {
            const double frames = (dragX_ - pressX_) * state().range().framesPerPixel();
            // The limits stop the move at either end of the track, so the loop keeps its length.
            // In a track of 10000 frames, a loop 1000–3000 can move by -1000 to +7000.
            const auto by = std::clamp<int64_t>(static_cast<int64_t>(std::llround(frames)), -a,
                                                state().length() - b);
            return {a + by, b + by};
        }
        case Drag::EdgeA:
            a = frameAtX(dragX_);
            break;
        case Drag::EdgeB:
            b = frameAtX(dragX_);
            break;
        case Drag::None:
        case Drag::Pending:
            break;
    }
    // An end dragged past the other swaps roles with it: with 1000–3000, taking the left end to
    // 4000 gives 3000–4000.
    return {std::min(a, b), std::max(a, b)};
}

QRect LoopLane::regionOf(int index) const {
    const auto [a, b] = draggedEnds(index);
    const int x0 = columnOf(a);
    // At least two columns wide, so a very short loop can still be seen and taken when zoomed far
    // out.
    const int x1 = std::max(x0 + 2, columnOf(b));
    return {x0, rowOf(index) * kRowHeight + 1, x1 - x0, kRowHeight - 2};
}

int LoopLane::loopAt(const QPoint& point) const {
    // The last drawn is on top.
    for (auto i = static_cast<int>(state().loops().size()) - 1; i >= 0; --i) {
        // Reaches past both ends, so that an end can also be taken from just outside the region.
        if (regionOf(i).adjusted(-kEdgeGrab, 0, kEdgeGrab, 0).contains(point)) {
            return i;
        }
    }
    return -1;
}

QRect LoopLane::nameRect(int index) const {
    // The part in view: a loop that starts before the view shows its name at the view's edge.
    return regionOf(index).intersected(rect()).adjusted(kTextPadding, 0, -kTextPadding, 0);
}

QString LoopLane::shownName(int index) const {
    // Padding can make this negative: 6 columns in view less 8 of padding is -2, which is then
    // raised to 0.
    const int room = nameRect(index).width();
    return fontMetrics().elidedText(state().loops()[index].name, Qt::ElideRight, std::max(room, 0));
}

bool LoopLane::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const int index = loopAt(help->pos());
        if (index >= 0) {
            QToolTip::showText(help->globalPos(), state().loops()[index].name, this);
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    return ViewLane::event(event);
}

void LoopLane::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const ViewColours c = colours();
    painter.fillRect(rect(), c.laneBackground);
    for (int i = 0; i < state().loops().size(); ++i) {
        const QRect region = regionOf(i);
        if (region.right() < 0 || region.left() > width()) {
            continue;
        }
        painter.fillRect(region, c.loop);
        painter.setPen(QPen(c.loopEdge, 1));
        // A one-pixel outline extends one pixel beyond the rectangle's right and bottom, so it is
        // shrunk to stay on the fill.
        painter.drawRect(region.adjusted(0, 0, -1, -1));
        painter.setPen(c.text);
        painter.drawText(nameRect(i), Qt::AlignVCenter | Qt::AlignLeft, shownName(i));
    }
}

void LoopLane::mousePressEvent(QMouseEvent* event) {
    const int index = loopAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || index < 0) {
        ViewLane::mousePressEvent(event);
        return;
    }
    const QRect region = regionOf(index);
    const int x = static_cast<int>(event->position().x());
    pressX_ = dragX_ = x;
    dragIndex_ = index;
    // The left end is tested first and wins where both are in reach: for a region on columns 100
    // and 101, a press at 104 takes the left end, at 105 the right.
    if (std::abs(x - region.left()) <= kEdgeGrab) {
        drag_ = Drag::EdgeA;
    } else if (std::abs(x - region.right()) <= kEdgeGrab) {
        drag_ = Drag::EdgeB;
    } else {
        drag_ = Drag::Pending;
    }
}

void LoopLane::mouseMoveEvent(QMouseEvent* event) {
    const int x = std::clamp(static_cast<int>(event->position().x()), 0, width() - 1);
    if (drag_ == Drag::None) {
        const int index = loopAt(event->position().toPoint());
        Qt::CursorShape shape = Qt::ArrowCursor;
        if (index >= 0) {
            const QRect region = regionOf(index);
            const bool edge = std::abs(x - region.left()) <= kEdgeGrab ||
                              std::abs(x - region.right()) <= kEdgeGrab;
            shape = edge ? Qt::SizeHorCursor : Qt::OpenHandCursor;
        }
        setCursor(shape);
        return;
    }
    dragX_ = x;
    // Once a whole drag has begun it stays one, even if the pointer returns to where it was
    // pressed.
    if (drag_ == Drag::Pending && std::abs(x - pressX_) >= kDragThreshold) {
        drag_ = Drag::Whole;
    }
    update();
}

void LoopLane::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || drag_ == Drag::None) {
        return;
    }
    dragX_ = std::clamp(static_cast<int>(event->position().x()), 0, width() - 1);
    const int index = dragIndex_;
    // The loops may have changed during the drag, so the index is checked before draggedEnds uses
    // it.
    const bool moved = drag_ != Drag::Pending && index < state().loops().size();
    // Must come before the reset below: draggedEnds reads `drag_` and `dragIndex_`, and afterwards
    // would give the stored ends.
    const auto ends = moved ? draggedEnds(index) : std::pair<int64_t, int64_t>{};
    drag_ = Drag::None;
    dragIndex_ = -1;
    update();
    if (moved) {
        const ViewLoop& loop = state().loops()[index];
        // A drag that ends where it began emits nothing. The drag state is already cleared, so a
        // handler that changes the loops repaints without it.
        if (ends.first != std::min(loop.a, loop.b) || ends.second != std::max(loop.a, loop.b)) {
            emit loopChanged(index, ends.first, ends.second);
        }
    }
}

void LoopLane::mouseDoubleClickEvent(QMouseEvent* event) {
    const int index = loopAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index >= 0) {
        // No drag starts here, so the release that follows a double-click finds Drag::None and
        // returns.
        emit playRequested(index);
    }
}

void LoopLane::contextMenuEvent(QContextMenuEvent* event) {
    const int index = loopAt(event->pos());
    if (index < 0) {
        return;
    }
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("loopMenu"));
    const auto item = [&](const QString& text, void (LoopLane::*signal)(int)) {
        connect(menu.addAction(text), &QAction::triggered, this,
                [this, signal, index] { emit(this->*signal)(index); });
    };
    item(tr("Rename\u2026"), &LoopLane::renameRequested);
    item(tr("Delete"), &LoopLane::deleteRequested);
    item(tr("Export This Loop\u2026"), &LoopLane::exportRequested);
    item(tr("Set as A–B"), &LoopLane::passageRequested);
    // Blocks until the menu closes, which keeps the local menu alive while its actions fire. Each
    // action carries the index found when the menu opened.
    menu.exec(event->globalPos());
}

}  // namespace rz
