#pragma once

// The overview: the whole track, always whole, its outline mixed, with the stretch the detail
// view shows marked; a press or a drag there moves the detail view to that place. The
// passage and the playhead show on it too. GUI thread.

#include <cstdint>

#include <QImage>

#include "view/view_lane.h"

namespace rz {

class OverviewBar : public ViewLane {
    Q_OBJECT

public:
    static constexpr int kHeight = 24;

    explicit OverviewBar(ViewState* state, QWidget* parent = nullptr);

    // The overview's column of `frame`, and where the stretch in view is marked.
    int overviewColumnOf(double frame) const;
    QRect rangeRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void updateOutline();
    void moveViewTo(int x);

    QImage outline_;
    uint64_t outlineGeneration_ = 0;
    bool outlineStale_ = true;
    bool dragging_ = false;
    int grab_ = 0;  // where in the marked stretch the press took it
};

}  // namespace rz
