#include "ui/run_loop_mode.h"

#include <QAbstractSlider>
#include <QApplication>

namespace rz {

bool userIsTrackingOrModal() {
    if (QApplication::activeModalWidget() != nullptr) {
        return true;
    }
    // Only a slider under a pressed button can be held down.
    if (QApplication::mouseButtons() == Qt::NoButton) {
        return false;
    }
    for (QWidget* widget : QApplication::allWidgets()) {
        if (auto* slider = qobject_cast<QAbstractSlider*>(widget);
            slider && slider->isSliderDown()) {
            return true;
        }
    }
    return false;
}

}  // namespace rz
