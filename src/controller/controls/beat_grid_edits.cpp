// The loaded track's beat grid on the practice view, and what is done by it: snapping the
// view's drags, loops measured in bars, and the user's corrections of the grid, each an edit
// that Edit > Undo takes back and that is kept as the user's grid in the track database.

#include <algorithm>
#include <chrono>
#include <cmath>

#include <QAction>
#include <QInputDialog>
#include <QMainWindow>
#include <QSettings>

#include "analysis/grid_edits.h"
#include "base/settings_keys.h"
#include "controller/controller.h"
#include "view/beat_lane.h"
#include "view/practice_view.h"

namespace {

// These two also bound the number asked for in the Time Signature dialog.
constexpr int kLeastBeatsPerBar = 1;
constexpr int kMostBeatsPerBar = 32;
constexpr double kLeastTempo = 20;
constexpr double kMostTempo = 400;
// Taps further apart than this start a new count.
constexpr std::chrono::milliseconds kTapPause{2000};
// Eight taps span seven beats at the most, so the tempo follows the latest taps.
constexpr int kTapsKept = 8;

// The preference and the menu items' "snap" property hold the same numbers. 0, a missing property
// or an unknown number all read as no snapping.
rz::SnapMode snapModeOf(int value) {
    switch (value) {
        case 1:
            return rz::SnapMode::kBeat;
        case 2:
            return rz::SnapMode::kBar;
        default:
            return rz::SnapMode::kOff;
    }
}

// The taps of Tap Tempo, kept between presses: the grid's own, apart from the count-in's.
QList<double>& gridTaps() {
    static QList<double> taps;
    return taps;
}

}  // namespace

// Wires the lane to the grid both ways, then restores the saved snap choice. The track's beats,
// the practice view and the preferences must exist before, as all are read here at once.
void RZController::connectBeatGrid() {
    auto* lane = new rz::BeatLane(&practiceView->state());
    practiceView->addLane(lane, true);
    const auto showGrid = [this, lane] {
        lane->setGrid(trackBeats->grid());
        // A progress of -1 tells the lane that no analysis is running.
        lane->setProgress(trackBeats->analysing() ? 0.0 : -1.0);
    };
    connect(trackBeats.get(), &rz::TrackBeats::gridChanged, lane, showGrid);
    // A report that comes in once the analysis has ended must not bring the progress back, so the
    // state is asked again.
    connect(trackBeats.get(), &rz::TrackBeats::progress, lane, [this, lane](double done) {
        lane->setProgress(trackBeats->analysing() ? done : -1.0);
    });
    // The lane only reports how far it was dragged; the move goes through correctGrid like the
    // other corrections, so it can be undone.
    connect(lane, &rz::BeatLane::gridDragged, this, [this](double seconds) {
        correctGrid(tr("Move Grid"), rz::analysis::movedGrid(trackBeats->grid(), seconds));
    });
    // The signals tell of later changes only, so the grid as it is now is shown by hand.
    showGrid();
    const int snap = prefs->value(rz::settings::kSnapTo, 0).toInt();
    practiceView->state().snap().setMode(snapModeOf(snap));
    // Ticks the item of the restored mode. setChecked does not emit triggered, so a slot on that
    // signal is not run and the preference is not written back.
    for (QAction* item : mainWindow->findChildren<QAction*>()) {
        if (item->property("action").toString() == QLatin1String("chooseSnap:")) {
            item->setChecked(item->property("snap").toInt() == snap);
        }
    }
}

// Applies the mode at once and saves its number, which connectBeatGrid reads at the next start. No
// sender means no snapping.
void RZController::chooseSnap(QObject* sender) {
    const int snap = sender != nullptr ? sender->property("snap").toInt() : 0;
    practiceView->state().snap().setMode(snapModeOf(snap));
    prefs->setValue(rz::settings::kSnapTo, snap);
    if (auto* item = qobject_cast<QAction*>(sender)) {
        item->setChecked(true);
    }
}

// The one way by which corrections here reach the grid: `after` is the whole new grid and `text`
// names the step in the history. A track whose grid is empty gets a hint instead, so a correction
// needs a grid to start from.
void RZController::correctGrid(const QString& text, const rz::analysis::BeatGrid& after) {
    if (!qtMovie || trackBeats->grid().empty()) {
        practiceView->showHint(tr("The track has no beat grid yet"));
        return;
    }
    // A copy, taken before the new grid is put, since undo has to bring back this state.
    const rz::analysis::BeatGrid before = trackBeats->grid();
    // An edit that changes nothing leaves no step in the history.
    if (after == before) {
        return;
    }
    // Kept by value with the edit, so that undo or redo after another track is loaded leaves that
    // track's grid alone.
    const QString path = loadedPath;
    const auto put = [this, path](const rz::analysis::BeatGrid& grid) {
        if (loadedPath == path) {  // of the track loaded still
            trackBeats->correct(grid);
        }
    };
    put(after);
    // Both closures own copies of their grids, so they stay valid after this call, when `after`
    // may be gone.
    markHistory->done(
        text, [put, before] { put(before); }, [put, after] { put(after); });
}

// Sets A and B from seconds as one named change. The movie is used unchecked, so callers must have
// made sure that one is loaded.
void RZController::setPassageSeconds(const QString& text, double a, double b) {
    const double scale = qtMovie->timeScale();
    const int64_t length = qtMovie->durationValue();
    // Seconds become the movie's time units, rounded and held within the track: at a scale of
    // 44100, 1.5 s is 66150. Bars that run past the end stop at it.
    const auto frame = [&](double seconds) {
        return std::clamp<int64_t>(std::llround(seconds * scale), 0, length);
    };
    const int64_t from = frame(a);
    const int64_t to = frame(b);
    // Clamping can leave nothing between the ends, as when both lie past the end; the marks then
    // stay as they were.
    if (to <= from) {
        return;
    }
    // Read before the first mark moves, as passageMoved needs the old passage.
    const rz::PassageMarks before = passageMarks();
    if (!setMark(markAarray, markAButton, QStringLiteral("db_set_in_on.png"), from)) {
        return;
    }
    setMark(markBarray, markBButton, QStringLiteral("db_set_out_on.png"), to);
    markBset = true;
    rearmLoop();
    displayLoopFields();
    passageMoved(text, before);
}

// The menu item's "bars" property gives the length; without it the count is 0 and nothing happens.
void RZController::loopBarsFromHere(QObject* sender) {
    const int bars = sender != nullptr ? sender->property("bars").toInt() : 0;
    if (!qtMovie || bars <= 0) {
        return;
    }
    if (trackBeats->grid().empty()) {
        practiceView->showHint(tr("The track has no beat grid yet"));
        return;
    }
    const double now = static_cast<double>(qtMovie->timeValue()) / qtMovie->timeScale();
    const auto [a, b] = rz::analysis::barsFrom(trackBeats->grid(), now, bars);
    setPassageSeconds(bars == 1 ? tr("Loop 1 Bar") : tr("Loop %1 Bars").arg(bars), a, b);
}

// Shared by the loop commands below. `edit` gets A, B and the track's length in seconds and
// returns the new A and B, which are then moved to the nearest beats. Without both marks, in
// order, nothing happens.
void RZController::editPassage(
    const QString& text,
    const std::function<std::pair<double, double>(double, double, double)>& edit) {
    int64_t a = 0;
    int64_t b = 0;
    if (!qtMovie || !markBset || !rowMarks(&a, &b) || b <= a) {
        return;
    }
    const double scale = qtMovie->timeScale();
    auto [from, to] = edit(a / scale, b / scale, qtMovie->durationValue() / scale);
    const rz::analysis::BeatGrid& grid = trackBeats->grid();
    setPassageSeconds(text, rz::analysis::nearestBeat(grid, from),
                      rz::analysis::nearestBeat(grid, to));
}

// A stays: a loop from 8 s to 16 s becomes 8 s to 12 s before the beats are applied.
void RZController::halveLoop(QObject*) {
    editPassage(tr("Halve Loop"),
                [](double a, double b, double) { return std::pair(a, a + (b - a) / 2); });
}

// A stays and B stops at the track's end: 8 s to 16 s in a track of 20 s gives 8 s to 20 s, not 24
// s.
void RZController::doubleLoop(QObject*) {
    editPassage(tr("Double Loop"), [](double a, double b, double end) {
        return std::pair(a, std::min(a + 2 * (b - a), end));
    });
}

// Moves by the loop's own length, or by what is left before A, so it isn't cut short: 4 s to 12 s
// moves by 4 s, to 0 s to 8 s.
void RZController::loopEarlier(QObject*) {
    editPassage(tr("Move Loop Earlier"), [](double a, double b, double) {
        const double by = std::min(b - a, a);
        return std::pair(a - by, b - by);
    });
}

// The mirror of loopEarlier: 10 s to 18 s in a track of 22 s moves by the 4 s left, to 14 s to 22
// s.
void RZController::loopLater(QObject*) {
    editPassage(tr("Move Loop Later"), [](double a, double b, double end) {
        const double by = std::min(b - a, end - b);
        return std::pair(a + by, b + by);
    });
}

void RZController::setGridTempo(QObject*) {
    if (!qtMovie) {
        return;
    }
    bool accepted = false;
    // The dialog opens at the grid's tempo, or at 120 when it has none.
    const double tempo =
        QInputDialog::getDouble(practiceView->window(), tr("Set Tempo"), tr("Beats per minute:"),
                                trackBeats->grid().tempo > 0 ? trackBeats->grid().tempo : 120.0,
                                kLeastTempo, kMostTempo, 2, &accepted);
    if (accepted) {
        const double length = static_cast<double>(qtMovie->durationValue()) / qtMovie->timeScale();
        correctGrid(tr("Set Tempo"), rz::analysis::gridAtTempo(trackBeats->grid(), tempo, length));
    }
}

// From the third tap on, each tap works out the tempo anew and corrects the grid, so the grid
// follows while the user is still tapping.
void RZController::tapGridTempo(QObject*) {
    if (!qtMovie) {
        return;
    }
    // A steady clock, so a change of the system time can't distort the gaps.
    const double now =
        std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    QList<double>& taps = gridTaps();
    if (!taps.isEmpty() && now - taps.back() > std::chrono::duration<double>(kTapPause).count()) {
        taps.clear();
    }
    taps.append(now);
    while (taps.size() > kTapsKept) {
        taps.removeFirst();
    }
    if (taps.size() < 3) {
        practiceView->showHint(tr("Tap on with the beat"));
        return;
    }
    // A run of n taps spans n - 1 beats: five taps over 2 s make 60 * 4 / 2 = 120.
    const double tempo = 60.0 * (taps.size() - 1) / (taps.back() - taps.front());
    const double length = static_cast<double>(qtMovie->durationValue()) / qtMovie->timeScale();
    // Gaps longer than 2 s start a new count, so taps give 30 or more; it is the upper limit that
    // hurried taps can reach.
    correctGrid(tr("Tap Tempo"),
                rz::analysis::gridAtTempo(trackBeats->grid(),
                                          std::clamp(tempo, kLeastTempo, kMostTempo), length));
}

void RZController::halveGridTempo(QObject*) {
    correctGrid(tr("Halve Tempo"), rz::analysis::halvedTempo(trackBeats->grid()));
}

void RZController::doubleGridTempo(QObject*) {
    correctGrid(tr("Double Tempo"), rz::analysis::doubledTempo(trackBeats->grid()));
}

// An item with a positive "beats" property sets that meter directly; any other sender, or none,
// opens the dialog.
void RZController::setGridMeter(QObject* sender) {
    int beats = sender != nullptr ? sender->property("beats").toInt() : 0;
    if (beats <= 0) {
        bool accepted = false;
        beats = QInputDialog::getInt(practiceView->window(), tr("Time Signature"),
                                     tr("Beats a bar:"), trackBeats->grid().beatsPerBar,
                                     kLeastBeatsPerBar, kMostBeatsPerBar, 1, &accepted);
        if (!accepted) {
            return;
        }
    }
    correctGrid(tr("Time Signature"), rz::analysis::withMeter(trackBeats->grid(), beats));
}

void RZController::firstBarHere(QObject*) {
    if (!qtMovie) {
        return;
    }
    const double now = static_cast<double>(qtMovie->timeValue()) / qtMovie->timeScale();
    correctGrid(tr("First Bar Here"), rz::analysis::withFirstBarAt(trackBeats->grid(), now));
}
