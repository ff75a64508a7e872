// The chord lane of the practice view: the loaded track's chords and key from its harmony, as
// heard at the pitch, and the user's corrections taken back to the track's own pitch; and Tune
// to A440 from its tuning.

#include <cmath>
#include <string>

#include <QAction>
#include <QSettings>
#include <QTableView>

#include "analysis/harmony/harmony_names.h"
#include "base/settings_keys.h"
#include "controller/controller.h"
#include "ui/float_slider.h"
#include "view/chord_lane.h"
#include "view/practice_view.h"

namespace {

// The shift heard from the names the analysis gave: the pitch, with the track's own tuning,
// which the names are already rounded from.
int heardCents(float pitch, const rz::TrackHarmony& harmony) {
    return static_cast<int>(std::lround(pitch + harmony.tuningCents().value_or(0.0)));
}

rz::ChordLane* chordLaneOf(rz::PracticeView* view) {
    return view->findChild<rz::ChordLane*>(QStringLiteral("chordLane"));
}

}  // namespace

void RZController::connectChords() {
    auto* lane = new rz::ChordLane(&practiceView->state());
    practiceView->addLane(lane, true);
    connect(trackHarmony.get(), &rz::TrackHarmony::harmonyChanged, this,
            &RZController::showChordsOnView);
    connect(lane, &rz::ChordLane::chordCorrected, this, [this](double start, const QString& name) {
        // Named as heard: back to the track's pitch, in its key.
        const int cents = heardCents(pitch, *trackHarmony);
        const std::string heardKey =
            rz::harmony::transposeKeyName(trackHarmony->key().toStdString(), cents)
                .value_or("C major");
        const std::optional<std::string> concert =
            rz::harmony::transposeChordName(name.toStdString(), heardKey, -cents);
        if (!concert || !trackHarmony->correctChord(start, QString::fromStdString(*concert))) {
            practiceView->showHint(
                tr("\u201c%1\u201d is not a chord name (such as Am, G7 or N).").arg(name));
        }
    });
    connect(lane, &rz::ChordLane::keyCorrected, this, [this](const QString& name) {
        const std::optional<std::string> concert = rz::harmony::transposeKeyName(
            name.trimmed().toStdString(), -heardCents(pitch, *trackHarmony));
        if (!concert || !trackHarmony->correctKey(QString::fromStdString(*concert))) {
            practiceView->showHint(
                tr("\u201c%1\u201d is not a key (such as E minor or Bb major).").arg(name));
        }
    });
    const bool perBeat = prefs->value(rz::settings::kChordsPerBeat, false).toBool();
    if (auto* item = playList->window()->findChild<QAction*>(
            perBeat ? QStringLiteral("chordsPerBeatMenuItem")
                    : QStringLiteral("chordsPerBarMenuItem"))) {
        item->setChecked(true);
    }
    showChordsOnView();
}

void RZController::chordsPerBeat(QObject*) {
    prefs->setValue(rz::settings::kChordsPerBeat, true);
    showChordsOnView();
}

void RZController::chordsPerBar(QObject*) {
    prefs->setValue(rz::settings::kChordsPerBeat, false);
    showChordsOnView();
}

void RZController::showChordsOnView() {
    rz::ChordLane* lane = practiceView != nullptr ? chordLaneOf(practiceView) : nullptr;
    if (lane == nullptr) {
        return;
    }
    const int cents = heardCents(pitch, *trackHarmony);
    const std::string key = trackHarmony->key().toStdString();
    QList<rz::ViewChord> shown;
    const bool perBeat = prefs->value(rz::settings::kChordsPerBeat, false).toBool();
    for (const rz::SavedChord& chord : trackHarmony->chords(!perBeat)) {
        const std::optional<std::string> heard = rz::harmony::transposeChordName(
            chord.name.toStdString(), key.empty() ? "C major" : key, cents);
        shown.append({chord.start, heard ? QString::fromStdString(*heard) : chord.name});
    }
    const std::optional<std::string> heardKey = rz::harmony::transposeKeyName(key, cents);
    lane->setChords(shown, heardKey ? QString::fromStdString(*heardKey) : QString());
    if (auto* tune = playList->window()->findChild<QAction*>(QStringLiteral("actionTuneToA440"))) {
        tune->setEnabled(trackHarmony->tuningCents().has_value());
    }
}

void RZController::tuneToA440(QObject*) {
    const std::optional<double> tuning = trackHarmony->tuningCents();
    if (!tuning) {
        return;
    }
    // The slider's own action, so that its range and steps hold as for a drag.
    pitchSlider->setDoubleValue(-*tuning);
    pitchUpdate(pitchSlider);
}
