// The position slider and the two time fields, refreshed ten times a second while the movie
// moves.

#include <QLabel>
#include <QTimer>

#include "controller/controller.h"
#include "engine/time_text.h"
#include "ui/float_slider.h"
#include "ui/run_loop_mode.h"
#include "view/practice_view.h"

using rz::media::QTStringFromTime;
using rz::media::QTTime;
using rz::media::QTTimeDecrement;

namespace {

constexpr int kCueIntervalMs = 100;
constexpr int kStandingIntervalMs = 250;
// The time code shows the text from its fourth character up to the "/" when the "/" stands
// within these places, and ten characters otherwise.
constexpr qsizetype kTimecodeStart = 3;
constexpr qsizetype kSlashFirst = 13;
constexpr qsizetype kSlashLast = 17;
constexpr qsizetype kDefaultLength = 10;

// A new interval restarts a running timer: set only when it changes, or it would never fire.
void setPace(QTimer* timer, int intervalMs) {
    if (timer != nullptr && timer->interval() != intervalMs) {
        timer->setInterval(intervalMs);
    }
}

}  // namespace

void RZController::paceTicks() {
    const bool moving = qtMovie && qtMovie->rate() != 0;
    setPace(movieTimer, moving ? kCueIntervalMs : kStandingIntervalMs);
    setPace(mTimer, moving ? rz::kMeterIntervalMs : kStandingIntervalMs);
}

void RZController::startCueTimer() {
    if (movieTimer != nullptr) {
        movieTimer->stop();
        movieTimer->deleteLater();
    }
    movieTimer = new QTimer(this);
    connect(movieTimer, &QTimer::timeout, this, &RZController::updateSlider);
    movieTimer->start(kCueIntervalMs);
}

void RZController::updateSlider() {
    // The cue timer lets its ticks pass while a slider is held or a modal dialog is up.
    if (!qtMovie || rz::userIsTrackingOrModal()) {
        return;
    }
    if (qtMovie->isDone()) {
        movieTimer->stop();
        cueSlider->setDoubleValue(static_cast<double>(qtMovie->durationValue()));
    }
    paceTicks();
    showPosition();
}

void RZController::showPosition() {
    cueSlider->setDoubleValue(static_cast<double>(qtMovie->timeValue()));
    movieTimeChanged();
}

void RZController::movieTimeChanged() {
    if (!qtMovie) {
        return;
    }
    const QTTime position = qtMovie->currentTime();
    const QTTime remaining = QTTimeDecrement(qtMovie->duration(), position);
    const auto standard = QTStringFromTime(position);
    if (!standard) {
        return;
    }
    const QString text = QString::fromStdString(*standard);
    const qsizetype slash = text.indexOf(slashCharacter);
    const qsizetype length =
        slash >= kSlashFirst && slash <= kSlashLast ? slash - kTimecodeStart : kDefaultLength;
    timecode->setText(text.mid(kTimecodeStart, length));
    timeRemaining->setText(rz::stringFromQTTimeLite(remaining).value_or(QString()));
    practiceView->refresh();  // a seek shows on the strip at once, even between its ticks
}

void RZController::cueUpdate(QObject*) {
    const double value = cueSlider->doubleValue();
    if (!qtMovie) {
        cueSlider->setDoubleValue(0.0);
        return;
    }
    if (isLooping && markBset) {
        return;
    }
    // Truncated toward zero, in 64 bits: past 2^31 units (12 hours at 48 kHz) a 32-bit value
    // would wrap to a wrong place.
    qtMovie->setTimeValue(static_cast<int64_t>(value));
    movieTimeChanged();
}
