// Named loops: a passage from A to B kept under a name with the track (in the track's marks,
// features/track_marks), recalled as A, B and the loop switch together.

#include <algorithm>

#include <QInputDialog>
#include <QMainWindow>

#include "controller/controller.h"
#include "controller/features/mark_names.h"

using rz::media::QTMakeTime;
using rz::media::QTMakeTimeScaled;

// Works on the A and B that rowMarks gives for the row, and changes nothing when it gives none or
// the name dialog is cancelled.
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
    // B may lie before A, so the ends are sorted: marks at 900 and 300 are kept as 300 to 900. The
    // id is 0 because the loop is not stored yet.
    const rz::SavedLoop loop{0, rz::markName(name, fallback), std::min(a, b), std::max(a, b),
                             qtMovie->timeScale()};
    const int index = trackMarks->addLoop(loop, markPlace());
    // Undo removes by the index addLoop gave, and redo inserts at that same index, so later steps
    // in the history still point at the right loops.
    markHistory->done(
        tr("Save Loop"),
        [this, index] { trackMarks->remove(rz::MarkKind::kLoop, index, trackStore.get()); },
        [this, loop, index] { trackMarks->insertLoop(loop, index, markPlace()); });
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
    // Taken before either mark moves, so that A, B and markBset go back together as one undo step.
    const rz::PassageMarks before = passageMarks();
    const int32_t scale = timescaleArray[row];
    // The loop may have been saved in another time scale than the row's: 500 at scale 1000 becomes
    // 22050 at 44100. A scale of zero or less cannot be converted from, so the value is used as it
    // is.
    const auto inRow = [&](int64_t v) {
        return loop.timeScale == scale || loop.timeScale <= 0
                   ? v
                   : QTMakeTimeScaled(QTMakeTime(v, loop.timeScale), scale).timeValue;
    };
    setMark(markAarray, markAButton, QStringLiteral("db_set_in_on.png"), inRow(loop.a));
    setMark(markBarray, markBButton, QStringLiteral("db_set_out_on.png"), inRow(loop.b));
    markBset = true;
    // loopSwitch would turn a running loop off, so that one is armed again over the new marks
    // instead.
    if (isLooping) {
        rearmLoop();
        displayLoopFields();
    } else {
        loopSwitch(this);
    }
    passageMoved(tr("Recall Loop"), before);
}

void RZController::recallSavedLoop(QObject* sender) {
    if (sender != nullptr) {
        recallLoop(sender->property("loopIndex").toInt());
    }
}

// Finds the held loop by comparing its ends with the row's marks, as no index is remembered;
// moving a mark by hand therefore lets go of it. The first match wins, and -1 means none.
int RZController::heldLoop() const {
    const int row = selectedRow();
    if (!qtMovie || !markBset || row < 0 || row >= markAarray.size()) {
        return -1;
    }
    const int32_t scale = timescaleArray[row];
    const int64_t a = std::min(markAarray[row], markBarray[row]);
    const int64_t b = std::max(markAarray[row], markBarray[row]);
    for (int i = 0; i < namedLoops.size(); ++i) {
        const rz::SavedLoop& loop = namedLoops[i];
        // Must convert exactly as recallLoop does, or rounding could keep a recalled loop from
        // matching.
        const auto inRow = [&](int64_t v) {
            return loop.timeScale == scale || loop.timeScale <= 0
                       ? v
                       : QTMakeTimeScaled(QTMakeTime(v, loop.timeScale), scale).timeValue;
        };
        if (inRow(loop.a) == a && inRow(loop.b) == b) {
            return i;
        }
    }
    return -1;
}

// With no loop held, -1 + 1 recalls the first one; at the last loop nothing happens.
void RZController::nextLoop(QObject*) {
    const int held = heldLoop();
    if (held + 1 < namedLoops.size()) {
        recallLoop(held + 1);
    }
}

// With no loop held it starts from the last one; at the first it stays there.
void RZController::previousLoop(QObject*) {
    const int held = heldLoop();
    if (held != 0 && !namedLoops.isEmpty()) {
        recallLoop(held < 0 ? static_cast<int>(namedLoops.size()) - 1 : held - 1);
    }
}

void RZController::renameLoop(int index, const QString& name) {
    renameMark(rz::MarkKind::kLoop, index, name);
}

void RZController::deleteLoop(int index) {
    deleteMark(rz::MarkKind::kLoop, index);
}

void RZController::orderLoops(const QList<int64_t>& ids) {
    // The new order as the old index of each loop, which stays true when a deleted loop comes
    // back with a new id.
    QList<int> from;
    for (const int64_t id : ids) {
        for (int i = 0; i < namedLoops.size(); ++i) {
            if (namedLoops[i].id == id) {
                from.append(i);
            }
        }
    }
    if (!trackMarks->permuteLoops(from, {trackStore.get(), loadedTrack})) {
        showLoopList();  // the dragged row goes back to its place
        return;
    }
    // The inverse order, for undo: from {2, 0, 1} gives back {1, 2, 0}.
    QList<int> back(from.size());
    for (int i = 0; i < from.size(); ++i) {
        back[from[i]] = i;
    }
    const auto permute = [this](const QList<int>& order) {
        trackMarks->permuteLoops(order, {trackStore.get(), loadedTrack});
    };
    markHistory->done(
        tr("Move Loop"), [permute, back] { permute(back); }, [permute, from] { permute(from); });
}
