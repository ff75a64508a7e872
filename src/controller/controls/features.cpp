// The feature objects the controller owns, made with what they read of the player, and their
// signals wired to the widgets that show them.

#include <cmath>

#include <QSpinBox>

#include "controller/controller.h"

std::unique_ptr<rz::SpeedTrainer> RZController::makeSpeedTrainer() {
    return std::make_unique<rz::SpeedTrainer>(rz::SpeedTrainer::Player{
        [this] { return qtMovie.get(); },
        [this] { return isLooping; },
        [this] { return rate; },
        [this](int64_t pass) { return trainerSpeedOf(pass); },
    });
}

std::unique_ptr<rz::CountIn> RZController::makeCountIn() {
    return std::make_unique<rz::CountIn>([this] { return qtMovie.get(); });
}

void RZController::connectFeatures() {
    connect(speedTrainer.get(), &rz::SpeedTrainer::speedTaken, this, &RZController::speedX);
    // The panel shows the pass and the speed at every look: a speed set by hand shows too.
    connect(speedTrainer.get(), &rz::SpeedTrainer::looked, this, &RZController::showTrainerState);
    connect(speedTrainer.get(), &rz::SpeedTrainer::runningChanged, this, [this](bool running) {
        if (!running) {
            showTrainerState();
        }
    });
    connect(countIn.get(), &rz::CountIn::tempoTapped, this, [this](double tempo) {
        countInTempoField->setValue(static_cast<int>(std::lround(tempo)));  // bounded by the field
    });
    connect(trackMarks.get(), &rz::TrackMarks::changed, this, [this] {
        showLoopList();
        showMarksOnStrip();
    });
    connect(trackSettingsKeeper.get(), &rz::TrackSettingsKeeper::writeDue, this,
            &RZController::keepTrackSettings);
}
