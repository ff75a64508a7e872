/*
 * Turns a meter by changing its indicators' orientation and its box layout's direction, without
 * rotating any painting; indicators added later are not turned until the next call.
 */
#include "ui/meter_view.h"

#include <cmath>

#include <QBoxLayout>
#include <QVariant>

#include "ui/level_indicator.h"

namespace rz {

MeterView::MeterView(QWidget* parent) : QWidget(parent) {}

void MeterView::setFrameRotation(double degrees) {
    rotation_ = degrees;
    // The sign and half turns drop out: -90 and 270 both leave 90, while 180 leaves 0.
    const bool upright = std::lround(std::fmod(std::fabs(degrees), 180.0)) == 90;
    for (auto* indicator : findChildren<LevelIndicator*>(Qt::FindDirectChildrenOnly)) {
        indicator->setOrientation(upright ? Qt::Vertical : Qt::Horizontal);
    }
    if (auto* box = qobject_cast<QBoxLayout*>(layout())) {
        box->setDirection(upright ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    }
}

QWidget* viewWithTag(QWidget* view, int tag) {
    if (view == nullptr) {
        return nullptr;
    }
    for (auto* child : view->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Without the validity test, a child with no tag would match tag 0.
        const QVariant value = child->property("tag");
        if (value.isValid() && value.toInt() == tag) {
            return child;
        }
    }
    return nullptr;
}

}  // namespace rz
