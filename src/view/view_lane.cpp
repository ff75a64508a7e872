#include "view/view_lane.h"

#include <cmath>

#include <QNativeGestureEvent>
#include <QWheelEvent>

#include "view/view_state.h"

namespace rz {

namespace {

constexpr double kWheelStep = 120.0;     // one notch of a mouse wheel
constexpr double kZoomPerNotch = 0.8;    // closer by a fifth a notch
constexpr double kScrollPerNotch = 0.1;  // a tenth of the view a notch

}  // namespace

ViewLane::ViewLane(ViewState* state, QWidget* parent) : QWidget(parent), state_(state) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(state_, &ViewState::rangeChanged, this, qOverload<>(&QWidget::update));
    connect(state_, &ViewState::marksChanged, this, qOverload<>(&QWidget::update));
}

int ViewLane::columnOf(int64_t frame) const {
    return static_cast<int>(std::lround(state_->range().xOf(static_cast<double>(frame))));
}

int64_t ViewLane::frameAtX(double x) const {
    return state_->range().frameAt(x);
}

void ViewLane::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    state_->setWidth(width());
}

bool ViewLane::event(QEvent* event) {
    // A touchpad's pinch zooms around the fingers, as Ctrl and the wheel do around the pointer.
    if (event->type() == QEvent::NativeGesture) {
        const auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture && state_->length() > 0) {
            state_->zoomAround(gesture->position().x(), 1.0 / (1.0 + gesture->value()));
            return true;
        }
    }
    return QWidget::event(event);
}

void ViewLane::wheelEvent(QWheelEvent* event) {
    const QPoint delta = event->angleDelta();
    // With Shift some platforms turn the vertical wheel into a horizontal one.
    const double notches = (delta.y() != 0 ? delta.y() : delta.x()) / kWheelStep;
    if (notches == 0 || state_->length() <= 0) {
        return;
    }
    // Ctrl and the wheel zoom around the pointer; the wheel alone scrolls.
    if ((event->modifiers() & Qt::ControlModifier) != 0) {
        state_->zoomAround(event->position().x(), std::pow(kZoomPerNotch, notches));
    } else {
        state_->scrollBy(-notches * kScrollPerNotch * state_->range().span());
    }
    event->accept();
}

}  // namespace rz
