/*
 * Places child labels along a line so that each stands at the point its "scaleValue" property has
 * between the two bounds. Placement runs again when a bound changes, the widget is resized or a
 * child is polished.
 */
#include "ui/slider_scale.h"

#include <algorithm>

#include <QChildEvent>
#include <QLabel>
#include <QVariant>

namespace rz {
namespace {

// The slider's handle keeps the ends of its travel this far in from its edges.
constexpr int kHandleInset = 9;

}  // namespace

SliderScale::SliderScale(QWidget* parent) : QWidget(parent) {}

void SliderScale::setMinValue(double value) {
    min_ = value;
    placeLabels();
}

void SliderScale::setMaxValue(double value) {
    max_ = value;
    placeLabels();
}

QSize SliderScale::sizeHint() const {
    return {200, fontMetrics().height() + 2};
}

QSize SliderScale::minimumSizeHint() const {
    return {60, fontMetrics().height() + 2};
}

void SliderScale::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeLabels();
}

void SliderScale::childEvent(QChildEvent* event) {
    QWidget::childEvent(event);
    if (event->type() == QEvent::ChildPolished) {
        placeLabels();
    }
}

void SliderScale::placeLabels() {
    const double span = max_ - min_;
    // With equal bounds the fraction would divide by zero, so the labels stay where they are.
    if (span == 0.0) {
        return;
    }
    const int travel = std::max(1, width() - 2 * kHandleInset);
    for (auto* label : findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        const QVariant value = label->property("scaleValue");
        if (!value.isValid()) {
            continue;
        }
        label->adjustSize();
        const double fraction = (value.toDouble() - min_) / span;
        // At width 218 the travel is 200, so 1 on a scale of 0 to 2 is centred at 109.
        const int centre = kHandleInset + static_cast<int>(fraction * travel);
        // End labels are pushed inward to stay whole; the inner max keeps the clamp's bounds in
        // order when a label is wider than the widget.
        const int left =
            std::clamp(centre - label->width() / 2, 0, std::max(0, width() - label->width()));
        label->move(left, (height() - label->height()) / 2);
    }
}

}  // namespace rz
