#pragma once

#include <QWidget>

namespace rz {

// The holder of one channel's band indicators. Turning it by 90 degrees stands its indicators
// upright side by side, which is how the level-meter panel shows them.
class MeterView : public QWidget {
    Q_OBJECT

public:
    explicit MeterView(QWidget* parent = nullptr);

    double frameRotation() const { return rotation_; }
    // Only quarter turns make sense for a row of bars; 90 and 270 stand them upright.
    void setFrameRotation(double degrees);

private:
    double rotation_ = 0.0;
};

// The direct child of `view` whose "tag" property is `tag`, or none: how the windows find
// tagged cells (meter segments, radio cells).
QWidget* viewWithTag(QWidget* view, int tag);

}  // namespace rz
