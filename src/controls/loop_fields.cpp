// The two fields that show marks A and B of the selected entry.

#include <QLabel>

#include "app/controller.h"
#include "engine/time_text.h"

using rz::media::QTMakeTime;

void RZController::displayLoopFields() {
    const int row = selectedRow();
    if (row < 0 || row >= trackArray.size()) {
        return;
    }
    const int32_t scale = timescaleArray[row];
    loopIn->setText(
        rz::stringFromQTTimeMark(QTMakeTime(markAarray[row], scale)).value_or(QString()));
    loopOut->setText(
        rz::stringFromQTTimeMark(QTMakeTime(markBarray[row], scale)).value_or(QString()));
    loopIn->setVisible(true);
    loopOut->setVisible(true);
    showMarksOnStrip();
}
