/*
 * Turns a MIDI controller's value into a slider move. The table names each control's slider and
 * range; moveContinuousControl finds the row by id, looks the slider up, sets the value worked out
 * by continuousValue and emits the slider's action, as setting alone would not run it. An unknown
 * id or a missing or disabled slider changes nothing.
 */
#include "controller/controls/continuous_controls.h"

#include <algorithm>

#include <QApplication>
#include <QWidget>

#include "controls/value_rules.h"
#include "ui/float_slider.h"

namespace rz {
namespace {

constexpr int kMiddle = 64;
constexpr int kTop = 127;

const ContinuousControl kControls[] = {
    {"speed", QT_TRANSLATE_NOOP("ContinuousControls", "Speed"), "speedSlider", kSpeedDeadZone, 1.0,
     kSpeedLimit, true},
    {"pitch", QT_TRANSLATE_NOOP("ContinuousControls", "Pitch"), "pitchSlider", -1200.0, 0.0, 1200.0,
     false},
};

// The main window is searched first, then the other top-level windows.
FloatSlider* sliderNamed(const QWidget* mainWindow, const char* name) {
    const QString wanted = QString::fromLatin1(name);
    if (auto* slider = mainWindow->findChild<FloatSlider*>(wanted)) {
        return slider;
    }
    // A panel's own slider.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* slider = window->findChild<FloatSlider*>(wanted)) {
            return slider;
        }
    }
    return nullptr;
}

}  // namespace

std::span<const ContinuousControl> continuousControls() {
    return kControls;
}

// Out-of-range values are clamped. For the pitch, 32 gives -1200 + 1200 * 32 / 64 = -600; above
// the middle there are 63 steps, not 64.
double continuousValue(const ContinuousControl& control, int value, bool negative) {
    value = std::clamp(value, 0, kTop);
    const double v = value <= kMiddle
                         ? control.low + (control.middle - control.low) * value / kMiddle
                         : control.middle + (control.high - control.middle) * (value - kMiddle) /
                                                (kTop - kMiddle);
    return control.keepsSign && negative ? -v : v;
}

void moveContinuousControl(const QWidget* mainWindow, const char* id, int value) {
    for (const ContinuousControl& control : kControls) {
        if (qstrcmp(control.id, id) != 0) {
            continue;
        }
        FloatSlider* slider = sliderNamed(mainWindow, control.slider);
        if (slider == nullptr || !slider->isEnabled()) {
            return;
        }
        // The sign is read before the slider moves, so backward speed stays backward.
        slider->setDoubleValue(continuousValue(control, value, slider->doubleValue() < 0.0));
        emit slider->activated();
    }
}

}  // namespace rz
