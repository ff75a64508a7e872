#pragma once

// The controls that a MIDI controller's value drives, each as its slider would be dragged: the
// controller's 0 gives `low`, 64 `middle`, 127 `high`, in straight lines between. A new one is
// a row of the table in continuous_controls.cpp. GUI thread.

#include <span>

class QWidget;
class RZController;

namespace rz {

struct ContinuousControl {
    const char* id;      // the binding's name in the settings
    const char* label;   // as the Keys pane shows it, for translation in "ContinuousControls"
    const char* slider;  // the object name of the slider it moves
    double low;
    double middle;
    double high;
    bool keepsSign;  // the value takes the sign the slider has (the speed keeps its direction)
};

std::span<const ContinuousControl> continuousControls();

// The value of the control at a controller's `value` (0 to 127).
double continuousValue(const ContinuousControl& control, int value, bool negative);

// Moves the control's slider to the controller's `value` and sends the slider's action.
void moveContinuousControl(const QWidget* mainWindow, const char* id, int value);

}  // namespace rz
