#pragma once

// The lane of the named loops: each a region from its A to its B with its name, cut short with
// an ellipsis where the region is narrow (the whole name in its tool tip); loops that overlap
// in time go on rows of their own, one above the other. A loop drags as a whole, its edges
// drag, a double-click plays it, and its menu renames, deletes, exports it or makes it the A-B
// passage: each asked of whoever owns the loops. GUI thread.

#include <cstdint>

#include <QList>

#include "view/view_lane.h"

namespace rz {

class LoopLane : public ViewLane {
    Q_OBJECT

public:
    static constexpr int kRowHeight = 17;

    explicit LoopLane(ViewState* state, QWidget* parent = nullptr);

    // How many rows the loops take, at least one; and the row of loop `index`.
    int rows() const { return rows_; }
    int rowOf(int index) const { return row_.value(index, 0); }
    // Where loop `index` is drawn, and the loop under `point`, or -1.
    QRect regionOf(int index) const;
    int loopAt(const QPoint& point) const;
    // The text drawn in loop `index`'s region: its name, elided to fit the part in view.
    QString shownName(int index) const;

signals:
    void loopChanged(int index, int64_t a, int64_t b);
    void playRequested(int index);
    void renameRequested(int index);
    void deleteRequested(int index);
    void exportRequested(int index);
    void passageRequested(int index);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    enum class Drag { None, Pending, Whole, EdgeA, EdgeB };

    void stack();
    QRect nameRect(int index) const;
    // Loop `index`'s ends as the drag under way leaves them.
    std::pair<int64_t, int64_t> draggedEnds(int index) const;

    QList<int> row_;
    int rows_ = 1;
    Drag drag_ = Drag::None;
    int dragIndex_ = -1;
    int pressX_ = 0;
    int dragX_ = 0;
};

}  // namespace rz
