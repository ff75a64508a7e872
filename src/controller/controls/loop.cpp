// The A/B marks of the selected track and the loop over them. The movie itself repeats the
// passage, without a gap; nothing here watches the position.

#include <QAbstractButton>

#include "controller/controller.h"
#include "ui/images.h"

using rz::media::QTMakeTime;
using rz::media::QTMakeTimeRange;
using rz::media::QTTime;
using rz::media::QTTimeDecrement;

void RZController::markAUpdate(QObject* /*sender*/) {
    const rz::PassageMarks before = passageMarks();
    if (setMark(markAarray, markAButton, QStringLiteral("db_set_in_on.png"))) {
        rearmLoop();
        displayLoopFields();
        passageMoved(tr("Set A"), before);
    }
}

void RZController::markBUpdate(QObject* /*sender*/) {
    const rz::PassageMarks before = passageMarks();
    if (setMark(markBarray, markBButton, QStringLiteral("db_set_out_on.png"))) {
        // From now on, while looping, the position slider leaves the passage alone.
        markBset = true;
        rearmLoop();
        displayLoopFields();
        passageMoved(tr("Set B"), before);
    }
}

bool RZController::setMark(QList<int64_t>& marks, QAbstractButton* button, const QString& image,
                           std::optional<int64_t> at) {
    const int row = selectedRow();
    if (!qtMovie || row < 0 || row >= marks.size()) {
        return false;
    }
    marks[row] = at.value_or(qtMovie->currentTime().timeValue);
    reloadPlayList();  // the mark columns show the new value
    rz::setButtonImage(button, image);
    return true;
}

void RZController::rearmLoop() {
    // A loop that runs goes on over the new marks.
    if (isLooping) {
        stopSpeedTrainer();  // it counts the loop's passes; the speed stays where it is
        isLooping = false;
        armLoop();
    }
}

void RZController::loopSwitch(QObject* /*sender*/) {
    if (!qtMovie) {
        return;
    }
    if (isLooping) {
        stopSpeedTrainer();  // it counts the loop's passes; the speed stays where it is
        isLooping = false;
        markBset = false;
        // The selection stays in place; the movie plays the whole track again.
        qtMovie->setLoops(false);
        qtMovie->setPlaysSelectionOnly(false);
        rz::setButtonImage(loopButton, QStringLiteral("db_loop_off.png"));
    } else {
        const int row = selectedRow();
        if (row < 0 || row >= markAarray.size()) {
            return;  // no track to take the marks from
        }
        armLoop();
    }
    displayLoopFields();
}

void RZController::armLoop() {
    const int row = selectedRow();
    if (row < 0 || row >= markAarray.size()) {
        return;
    }
    isLooping = true;
    const int32_t scale = timescaleArray[row];
    const QTTime start = QTMakeTime(markAarray[row], scale);
    const QTTime end = QTMakeTime(markBarray[row], scale);
    // B before A gives a negative length, which the movie takes as the range between the two.
    qtMovie->setSelection(QTMakeTimeRange(start, QTTimeDecrement(end, start)));
    qtMovie->setLoops(true);
    qtMovie->setPlaysSelectionOnly(true);
    rz::setButtonImage(loopButton, QStringLiteral("db_loop_on.png"));
    startCueTimer();
}

void RZController::resetMarks(QObject* /*sender*/) {
    if (!qtMovie) {
        return;
    }
    const rz::PassageMarks before = passageMarks();
    // A loop that was on keeps repeating, now over the whole track.
    markBset = false;
    qtMovie->setPlaysSelectionOnly(false);
    const int row = selectedRow();
    if (row < 0 || row >= markAarray.size()) {
        return;
    }
    markAarray[row] = 0;
    markBarray[row] = qtMovie->durationValue();
    reloadPlayList();
    rz::setButtonImage(markAButton, QStringLiteral("db_set_in_off.png"));
    rz::setButtonImage(markBButton, QStringLiteral("db_set_out_off.png"));
    displayLoopFields();
    passageMoved(tr("Reset A and B"), before);
}
