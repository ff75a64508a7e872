// The edits of the loaded track's marks, each made here and recorded in the history
// (features/mark_history) with the two ways of going over it again, and Edit > Undo and Redo.
// An edit refers to its mark by its index: every edit of the marks goes through the history,
// so the indices of an edit are those of the marks when it is taken back or made again.

#include <QAction>
#include <QMainWindow>

#include "controller/controller.h"
#include "ui/images.h"

void RZController::undo(QObject* /*sender*/) {
    markHistory->undo();
}

void RZController::redo(QObject* /*sender*/) {
    markHistory->redo();
}

rz::MarkPlace RZController::markPlace() {
    const bool kept = keepTrack();
    return {trackStore.get(), kept ? loadedTrack : std::nullopt};
}

void RZController::renameMark(rz::MarkKind kind, int index, const QString& name) {
    const QString before = trackMarks->name(kind, index);
    trackMarks->rename(kind, index, name, trackStore.get());
    const QString after = trackMarks->name(kind, index);
    if (after == before) {
        return;
    }
    const auto named = [this, kind, index](const QString& n) {
        trackMarks->rename(kind, index, n, trackStore.get());
    };
    markHistory->done(
        kind == rz::MarkKind::kLoop ? tr("Rename Loop") : tr("Rename Marker"),
        [named, before] { named(before); }, [named, after] { named(after); });
}

void RZController::deleteMark(rz::MarkKind kind, int index) {
    if (index < 0 || index >= trackMarks->count(kind)) {
        return;
    }
    const auto remove = [this, kind, index] { trackMarks->remove(kind, index, trackStore.get()); };
    if (kind == rz::MarkKind::kLoop) {
        const rz::SavedLoop loop = namedLoops[index];
        remove();
        markHistory->done(
            tr("Delete Loop"),
            [this, loop, index] { trackMarks->insertLoop(loop, index, markPlace()); }, remove);
    } else {
        rz::SavedMarker marker = markers[index];
        marker.id = 0;  // the store gives it a new one when it comes back
        remove();
        markHistory->done(
            tr("Delete Marker"), [this, marker] { trackMarks->addMarker(marker, markPlace()); },
            remove);
    }
}

rz::PassageMarks RZController::passageMarks() const {
    const int row = selectedRow();
    if (row < 0 || row >= markAarray.size()) {
        return {};
    }
    return {row, trackArray[row], markAarray[row], markBarray[row], markBset};
}

void RZController::passageMoved(const QString& text, const rz::PassageMarks& before) {
    const rz::PassageMarks after = passageMarks();
    if (before.row < 0 || after == before) {
        return;
    }
    markHistory->done(
        text, [this, before] { applyPassage(before); }, [this, after] { applyPassage(after); });
}

void RZController::applyPassage(const rz::PassageMarks& marks) {
    const int row = marks.row;
    if (row < 0 || row >= markAarray.size() || trackArray[row] != marks.track) {
        return;  // the row is gone or holds another file now
    }
    markAarray[row] = marks.a;
    markBarray[row] = marks.b;
    markBset = marks.bSet;
    reloadPlayList();
    // A mark that is not at its end of the track was set.
    rz::setButtonImage(markAButton, marks.a != 0 ? QStringLiteral("db_set_in_on.png")
                                                 : QStringLiteral("db_set_in_off.png"));
    rz::setButtonImage(markBButton, marks.b != durations[row]
                                        ? QStringLiteral("db_set_out_on.png")
                                        : QStringLiteral("db_set_out_off.png"));
    if (qtMovie) {
        rearmLoop();
    }
    displayLoopFields();
}
