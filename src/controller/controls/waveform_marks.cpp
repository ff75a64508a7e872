// What the practice view shows of the loaded track and what it asks for. A click is a seek
// and a drag sets the marks, each through the same rules as the keys and the position slider;
// a named loop's region moved on the view is an edit of that loop, which can be undone.

#include <QAction>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QSettings>
#include <QSplitter>
#include <QTableView>
#include <QTimer>

#include "base/settings_keys.h"
#include "controller/controller.h"
#include "ui/float_slider.h"
#include "ui/images.h"
#include "view/practice_view.h"
#include "view/practice_window.h"

using rz::media::QTMakeTime;
using rz::media::QTMakeTimeScaled;

namespace {

// A mark of another time scale (a loop saved from a file that decodes at another rate now)
// in the units of `scale`.
int64_t inScale(int64_t value, int32_t from, int32_t scale) {
    if (from == scale || from <= 0) {
        return value;
    }
    return QTMakeTimeScaled(QTMakeTime(value, from), scale).timeValue;
}

}  // namespace

void RZController::connectWaveform() {
    practiceView->setPlayheadSource([this]() -> std::optional<rz::ViewPlayhead> {
        if (!qtMovie) {
            return std::nullopt;
        }
        const float r = qtMovie->rate();
        return rz::ViewPlayhead{qtMovie->timeValue(), r > 0 ? 1 : (r < 0 ? -1 : 0)};
    });
    connect(practiceView, &rz::PracticeView::seekRequested, this, &RZController::seekFromView);
    connect(practiceView, &rz::PracticeView::passageSelected, this, &RZController::setPassage);
    connect(practiceView, &rz::PracticeView::markAMoved, this, &RZController::moveMarkA);
    connect(practiceView, &rz::PracticeView::markBMoved, this, &RZController::moveMarkB);
    connect(practiceView, &rz::PracticeView::loopChanged, this, &RZController::moveLoop);
    connect(practiceView, &rz::PracticeView::loopPlayRequested, this, [this](int index) {
        recallLoop(index);
        if (qtMovie && !isPlaying) {
            playForward(this);
        }
    });
    connect(practiceView, &rz::PracticeView::loopPassageRequested, this, &RZController::recallLoop);
    connect(practiceView, &rz::PracticeView::loopRenameRequested, this, &RZController::askLoopName);
    connect(practiceView, &rz::PracticeView::loopDeleteRequested, this, &RZController::deleteLoop);
    connect(practiceView, &rz::PracticeView::loopExportRequested, this,
            &RZController::exportLoopAt);
    // The row chosen after a load (files added, a row removed) may be the loaded one only now.
    connect(playList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &RZController::showMarksOnView);
    restoreWaveform();
}

void RZController::displayWaveform(QObject*) {
    waveformPanel->setVisible(!waveformPanel->isVisible());
    waveformMenuItem->setChecked(waveformPanel->isVisible());
    showLoadedPeaks();
    prefs->setValue(rz::settings::kWaveformOpen, waveformPanel->isVisible());
}

// The loaded track's outline, asked for once the view is to be shown: until then nothing
// decodes the whole track for it.
void RZController::showLoadedPeaks() {
    if (qtMovie && practiceViewShown()) {
        practiceView->setPeaks(qtMovie->peaks());
    }
}

bool RZController::practiceViewShown() const {
    return waveformMenuItem->isChecked() || practiceWindow->isVisible();
}

void RZController::restoreWaveform() {
    const bool open = prefs->value(rz::settings::kWaveformOpen, true).toBool();
    waveformPanel->setVisible(open);
    waveformMenuItem->setChecked(open);
    showLoadedPeaks();
    bool isNumber = false;
    const int height = prefs->value(rz::settings::kWaveformHeight).toInt(&isNumber);
    if (!isNumber || height <= 0) {
        return;
    }
    // Once the shown window is laid out: before that the splitter has no height to share out.
    QTimer::singleShot(0, waveformSplitter, [this, height] {
        const QList<int> sizes = waveformSplitter->sizes();
        if (sizes.size() == 2) {
            const int total = sizes[0] + sizes[1];
            waveformSplitter->setSizes({height, std::max(total - height, 1)});
        }
    });
}

void RZController::saveWaveform() {
    const QList<int> sizes = waveformSplitter->sizes();
    if (!sizes.isEmpty() && sizes[0] > 0) {
        prefs->setValue(rz::settings::kWaveformHeight, sizes[0]);
    }
}

void RZController::seekFromView(int64_t position) {
    if (!qtMovie) {
        return;
    }
    if (isLooping && markBset) {
        // The position slider's rule: the passage is left alone. The view says why.
        practiceView->showHint(
            tr("The loop is playing A to B: switch the loop off to go elsewhere"));
        return;
    }
    qtMovie->setTimeValue(position);
    cueSlider->setDoubleValue(static_cast<double>(position));
    movieTimeChanged();
}

void RZController::setPassage(int64_t a, int64_t b) {
    const rz::PassageMarks before = passageMarks();
    if (!setMark(markAarray, markAButton, QStringLiteral("db_set_in_on.png"), a)) {
        return;
    }
    setMark(markBarray, markBButton, QStringLiteral("db_set_out_on.png"), b);
    markBset = true;
    rearmLoop();
    displayLoopFields();
    passageMoved(tr("Set A and B"), before);
}

void RZController::moveMarkA(int64_t position) {
    const rz::PassageMarks before = passageMarks();
    if (setMark(markAarray, markAButton, QStringLiteral("db_set_in_on.png"), position)) {
        rearmLoop();
        displayLoopFields();
        passageMoved(tr("Move A"), before);
    }
}

void RZController::moveMarkB(int64_t position) {
    const rz::PassageMarks before = passageMarks();
    if (setMark(markBarray, markBButton, QStringLiteral("db_set_out_on.png"), position)) {
        markBset = true;
        rearmLoop();
        displayLoopFields();
        passageMoved(tr("Move B"), before);
    }
}

bool RZController::rowMarks(int64_t* a, int64_t* b) const {
    // The loaded track's row: the chosen one when it holds the loaded file (the same file may
    // be listed twice), else the one loaded last, else the first that holds it. While files are
    // being added the highlight can be on another track, whose marks are of another length.
    const auto holdsLoaded = [this](int row) {
        return row >= 0 && row < markAarray.size() && trackArray[row] == loadedPath;
    };
    int row = selectedRow();
    if (!holdsLoaded(row)) {
        row = holdsLoaded(mostRecentlySelected) ? mostRecentlySelected
                                                : static_cast<int>(trackArray.indexOf(loadedPath));
    }
    if (!qtMovie || !holdsLoaded(row)) {
        return false;
    }
    *a = inScale(markAarray[row], timescaleArray[row], qtMovie->timeScale());
    *b = inScale(markBarray[row], timescaleArray[row], qtMovie->timeScale());
    return true;
}

void RZController::showMarksOnView() {
    if (!qtMovie) {
        return;
    }
    const int32_t scale = qtMovie->timeScale();
    int64_t a = 0;
    int64_t b = qtMovie->durationValue();
    const bool known = rowMarks(&a, &b);
    // The track's two ends are no passage worth drawing, unless B was set there.
    const bool shown = known && (markBset || a != 0 || b != qtMovie->durationValue());
    practiceView->setMarks(a, b, shown, isLooping);
    QList<rz::ViewMarker> shownMarkers;
    for (const rz::SavedMarker& m : markers) {
        shownMarkers.append({inScale(m.at, m.timeScale, scale), m.name});
    }
    practiceView->setMarkers(shownMarkers);
    QList<rz::ViewLoop> shownLoops;
    for (const rz::SavedLoop& l : namedLoops) {
        shownLoops.append(
            {inScale(l.a, l.timeScale, scale), inScale(l.b, l.timeScale, scale), l.name});
    }
    practiceView->setLoops(shownLoops);
}

void RZController::moveLoop(int index, int64_t a, int64_t b) {
    if (index < 0 || index >= namedLoops.size() || !qtMovie) {
        return;
    }
    const rz::SavedLoop before = namedLoops[index];
    rz::SavedLoop after = before;
    after.id = 0;  // kept again under a new id, in the same place of the order
    after.timeScale = qtMovie->timeScale();
    after.a = std::min(a, b);
    after.b = std::max(a, b);
    const auto put = [this, index](rz::SavedLoop loop) {
        trackMarks->remove(rz::MarkKind::kLoop, index, trackStore.get());
        loop.id = 0;
        trackMarks->insertLoop(loop, index, markPlace());
    };
    put(after);
    markHistory->done(
        tr("Move Loop"), [put, before] { put(before); }, [put, after] { put(after); });
}

void RZController::askLoopName(int index) {
    if (index < 0 || index >= namedLoops.size()) {
        return;
    }
    bool accepted = false;
    const QString name =
        QInputDialog::getText(practiceView->window(), tr("Rename Loop"), tr("New name:"),
                              QLineEdit::Normal, namedLoops[index].name, &accepted);
    if (accepted) {
        renameLoop(index, name);
    }
}
