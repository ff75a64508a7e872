#pragma once

// The lane of the markers: a flag at each with its name, cut short where the next flag comes.
// Markers that stand within a few pixels of one another share one flag, which counts them and
// names them all in its tool tip, so that three at one spot never draw over each other. A click
// on a flag asks to go there. GUI thread.

#include <cstdint>

#include <QList>

#include "view/view_lane.h"

namespace rz {

class MarkerLane : public ViewLane {
    Q_OBJECT

public:
    static constexpr int kHeight = 17;

    explicit MarkerLane(ViewState* state, QWidget* parent = nullptr);

    // The markers as drawn: each flag's column, the markers it stands for and its text.
    struct Flag {
        int x = 0;
        QList<int> markers;
        QString text;
    };
    QList<Flag> flags() const;

signals:
    void seekRequested(int64_t position);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int flagAt(int x, const QList<Flag>& flags) const;
};

}  // namespace rz
