#include "ui/float_slider.h"

#include <algorithm>
#include <cmath>

#include <QAccessible>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>

namespace rz {
namespace {

// Positions of the underlying integer slider: finer than a pixel of any screen, so the real
// value a drag gives is limited by the pointer, not by the steps.
constexpr int kSteps = 10000;

}  // namespace

FloatSlider::FloatSlider(QWidget* parent) : QSlider(parent) {
    setRange(0, kSteps);
    setPageStep(kSteps / 10);  // Page Up and Page Down move a tenth of the range
    setSingleStep(kSteps / 100);
    connect(this, &QSlider::valueChanged, this, &FloatSlider::takeUserValue);
}

void FloatSlider::setMinValue(double value) {
    min_ = value;
    setDoubleValue(value_);
}

void FloatSlider::setMaxValue(double value) {
    max_ = value;
    setDoubleValue(value_);
}

void FloatSlider::setDoubleValue(double value) {
    const double low = std::min(min_, max_);
    const double high = std::max(min_, max_);
    value_ = std::isnan(value) ? low : std::clamp(value, low, high);
    showValue();
}

void FloatSlider::showValue() {
    const double span = max_ - min_;
    const int position =
        span == 0.0 ? 0 : static_cast<int>(std::lround((value_ - min_) / span * kSteps));
    settingValue_ = true;
    setValue(position);
    settingValue_ = false;
    tellValue();
}

void FloatSlider::tellValue() {
    // The real value, not the steps beneath it: a screen reader reads the speed, not 7000.
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(this, value_);
        QAccessible::updateAccessibility(&event);
    }
}

void FloatSlider::takeUserValue(int position) {
    if (settingValue_) {
        return;
    }
    value_ = min_ + (max_ - min_) * static_cast<double>(position) / kSteps;
    tellValue();
    emit activated();
}

void FloatSlider::sliderChange(SliderChange change) {
    if (change == SliderValueChange && handleRect() == paintedHandle_) {
        return;
    }
    QSlider::sliderChange(change);
}

void FloatSlider::paintEvent(QPaintEvent* event) {
    paintedHandle_ = handleRect();
    QSlider::paintEvent(event);
}

void FloatSlider::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton && !handleRect().contains(at)) {
        QStyleOptionSlider option;
        initStyleOption(&option);
        const QRect groove =
            style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
        const QRect handle = handleRect();
        // The handle's centre goes to the point: its travel is the groove less its own size.
        const bool across = orientation() == Qt::Horizontal;
        const int offset = across ? at.x() - groove.x() - handle.width() / 2
                                  : at.y() - groove.y() - handle.height() / 2;
        const int travel =
            across ? groove.width() - handle.width() : groove.height() - handle.height();
        setValue(QStyle::sliderValueFromPosition(minimum(), maximum(), offset, travel,
                                                 option.upsideDown));
    }
    // The handle is under the pointer now, so the press takes hold of it.
    QSlider::mousePressEvent(event);
}

QRect FloatSlider::handleRect() const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
}

}  // namespace rz
