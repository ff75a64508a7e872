#pragma once

// The time ruler above the lanes: minutes, seconds and hundredths in the movie's own time
// scale, its steps chosen for the zoom so that labels never crowd. GUI thread.

#include <QString>

#include "view/view_lane.h"

namespace rz {

struct RulerSteps {
    double major = 1;  // seconds between labelled ticks
    double minor = 1;  // seconds between small ticks
};

// The steps for a view of `secondsPerPixel` whose labels need `labelPixels` apart.
RulerSteps rulerSteps(double secondsPerPixel, double labelPixels);
// The label of a tick at `seconds` when labels are `step` apart: "1:05", "1:05.50",
// "1:02:05".
QString rulerLabel(double seconds, double step);

class TimeRuler : public ViewLane {
    Q_OBJECT

public:
    explicit TimeRuler(ViewState* state, QWidget* parent = nullptr);

    RulerSteps steps() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace rz
