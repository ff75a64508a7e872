/*
 * Maps each label's value linearly to a place along the width, less an inset at both ends, and
 * derives from the same mapping the least width that keeps labels apart. Labels are looked up
 * afresh among the direct children on every pass, and placement reruns when the range, the size or
 * a newly polished child calls for it.
 */
#include "ui/slider_scale.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QChildEvent>
#include <QLabel>
#include <QList>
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
    // Narrow enough to sit under a slider, yet wide enough that no two neighbouring labels
    // touch: each pair's distance along the travel holds their half widths and a gap.
    constexpr int kNarrowest = 60;
    constexpr int kGap = 2;
    const double span = std::abs(max_ - min_);
    QList<std::pair<double, int>> labels;  // value, width
    for (auto* label : findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        const QVariant value = label->property("scaleValue");
        if (value.isValid() && !label->isHidden()) {
            labels.append({value.toDouble(), label->sizeHint().width()});
        }
    }
    // Children come in no order of value, and only neighbours by value are compared below.
    std::sort(labels.begin(), labels.end());
    double travel = 0.0;
    for (qsizetype i = 1; i < labels.size() && span > 0.0; ++i) {
        // For a range of 0 to 1, labels at 0 and 0.5 that are 20 and 30 wide need 27 pixels in
        // half the travel: travel 54, width 54 + 18 = 72.
        const double apart = (labels[i].first - labels[i - 1].first) / span;
        const double needed = (labels[i].second + labels[i - 1].second) / 2.0 + kGap;
        // Labels of equal value cannot be parted by any width, and would divide by zero.
        if (apart > 0.0) {
            travel = std::max(travel, needed / apart);
        }
    }
    const int width = static_cast<int>(std::ceil(travel)) + 2 * kHandleInset;
    return {std::max(kNarrowest, width), fontMetrics().height() + 2};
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
    // The span keeps its sign, so a minimum above the maximum runs the scale from right to left.
    const double span = max_ - min_;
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
        const int centre = kHandleInset + static_cast<int>(fraction * travel);
        // At width 200 the maximum centres on 191; a label 30 wide would start at 176 and is held
        // at 170. The inner max keeps the upper bound from falling below 0, which std::clamp does
        // not allow.
        const int left =
            std::clamp(centre - label->width() / 2, 0, std::max(0, width() - label->width()));
        label->move(left, (height() - label->height()) / 2);
    }
}

}  // namespace rz
