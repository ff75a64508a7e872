// The text colour of the scales and level read-outs.

#include "controller/prefs/text_color.h"

#include <QLabel>

#include "controller/controller.h"

namespace rz {

// Takes any int: a value outside 0 to 2, negative ones included, falls to the default branch and
// gives green.
QColor textColorForSetting(int stored) {
    switch (stored) {
        case 0:
            return {0, 255, 255};  // cyan
        case 1:
            return {255, 255, 255};  // white
        case 2:
            return {255, 128, 0};  // orange
        default:
            return {0, 255, 0};  // green
    }
}

}  // namespace rz

void RZController::setTextColor(const QColor& colour) {
    // The labels are used without a null check, so all of them must exist before this is called.
    for (QLabel* field :
         {audioLevelLeft,  audioLevelRight, speedTitle,    speed_2,    speed_1,     speedMinDown,
          speedMinDotDown, speed0,          speedMinDotUp, speedMinUp, speed1,      speed2,
          speedNormal,     pitchTitle,      pitch_1200,    pitch_100,  pitchMinDot, pitch0,
          pitchMaxDot,     pitch100,        pitch1200}) {
        // Works on a copy of the label's palette and changes one role, so its other colours stay
        // as they were.
        QPalette palette = field->palette();
        palette.setColor(QPalette::WindowText, colour);
        field->setPalette(palette);
    }
}
