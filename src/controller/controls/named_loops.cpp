// Named loops: a passage from A to B kept under a name with the track, recalled as A, B and
// the loop switch together.

#include <QInputDialog>
#include <QMainWindow>

#include "controller/controller.h"
#include "base/system_log.h"
#include "controller/controls/mark_names.h"

using rz::media::QTMakeTime;
using rz::media::QTMakeTimeScaled;

void RZController::saveLoop(QObject*) {
    int64_t a = 0;
    int64_t b = 0;
    if (!rowMarks(&a, &b)) {
        return;
    }
    bool accepted = false;
    const QString fallback = tr("Loop %1").arg(namedLoops.size() + 1);
    const QString name =
        QInputDialog::getText(mainWindow, tr("Save Loop"), tr("Name of the loop from A to B:"),
                              QLineEdit::Normal, fallback, &accepted);
    if (!accepted) {
        return;
    }
    rz::SavedLoop loop{0, rz::markName(name, fallback), std::min(a, b), std::max(a, b),
                       qtMovie->timeScale()};
    // Kept for this run all the same when it cannot be written: nothing is lost to a full disk.
    const auto id = keepTrack() ? trackStore->addLoop(*loadedTrack, loop) : std::nullopt;
    if (id) {
        loop.id = *id;
    } else {
        systemLog("saveLoop: the loop is kept only until Rehearza quits: " +
                  (trackStore ? trackStore->lastError() : QString()).toStdString());
    }
    namedLoops.append(loop);
    showLoopList();
    showMarksOnStrip();
}

void RZController::recallLoop(int index) {
    if (index < 0 || index >= namedLoops.size() || !qtMovie) {
        return;
    }
    const rz::SavedLoop& loop = namedLoops[index];
    const int row = selectedRow();
    if (row < 0 || row >= markAarray.size()) {
        return;
    }
    const int32_t scale = timescaleArray[row];
    const auto inRow = [&](int64_t v) {
        return loop.timeScale == scale || loop.timeScale <= 0
                   ? v
                   : QTMakeTimeScaled(QTMakeTime(v, loop.timeScale), scale).timeValue;
    };
    setMark(markAarray, markAButton, QStringLiteral("db_set_in_on.png"), inRow(loop.a));
    setMark(markBarray, markBButton, QStringLiteral("db_set_out_on.png"), inRow(loop.b));
    markBset = true;
    if (isLooping) {
        rearmLoop();
        displayLoopFields();
    } else {
        loopSwitch(this);
    }
}

void RZController::recallSavedLoop(QObject* sender) {
    if (sender != nullptr) {
        recallLoop(sender->property("loopIndex").toInt());
    }
}

void RZController::renameLoop(int index, const QString& name) {
    if (index < 0 || index >= namedLoops.size()) {
        return;
    }
    rz::SavedLoop& loop = namedLoops[index];
    loop.name = rz::markName(name, loop.name);
    if (loop.id != 0 && trackStore && !trackStore->renameLoop(loop.id, loop.name)) {
        systemLog("renameLoop: " + trackStore->lastError().toStdString());
    }
    showLoopList();
    showMarksOnStrip();
}

void RZController::deleteLoop(int index) {
    if (index < 0 || index >= namedLoops.size()) {
        return;
    }
    const rz::SavedLoop loop = namedLoops.takeAt(index);
    if (loop.id != 0 && trackStore && !trackStore->deleteLoop(loop.id)) {
        systemLog("deleteLoop: " + trackStore->lastError().toStdString());
    }
    showLoopList();
    showMarksOnStrip();
}

void RZController::orderLoops(const QList<int64_t>& ids) {
    QList<rz::SavedLoop> ordered;
    for (const int64_t id : ids) {
        for (const rz::SavedLoop& loop : namedLoops) {
            if (loop.id == id) {
                ordered.append(loop);
            }
        }
    }
    if (ordered.size() != namedLoops.size()) {
        showLoopList();  // a loop kept only for this run has no id to order by
        return;
    }
    namedLoops = ordered;
    if (loadedTrack && trackStore && !trackStore->orderLoops(*loadedTrack, ids)) {
        systemLog("orderLoops: " + trackStore->lastError().toStdString());
    }
    showLoopList();
    showMarksOnStrip();
}
