// The two fields that show marks A and B of the selected entry.

#include <QLabel>

#include "controller/controller.h"
#include "engine/time_text.h"
#include "ui/images.h"

using rz::media::QTMakeTime;

void RZController::displayLoopFields() {
    showLoopFields(selectedRow());
}

void RZController::showLoadedMarks(int row) {
    if (row < 0 || row >= trackArray.size()) {
        return;
    }
    showLoopFields(row);
    // A mark that is not at its end of the track was set.
    rz::setButtonImage(markAButton, markAarray[row] != 0 ? QStringLiteral("db_set_in_on.png")
                                                         : QStringLiteral("db_set_in_off.png"));
    rz::setButtonImage(markBButton, markBarray[row] != durations[row]
                                        ? QStringLiteral("db_set_out_on.png")
                                        : QStringLiteral("db_set_out_off.png"));
}

void RZController::showLoopFields(int row) {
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
    showMarksOnView();
}
