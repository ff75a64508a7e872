// The speed trainer's panel and the rule of its speeds; the passes are counted by the trainer
// object (features/speed_trainer), made here with what it reads of the player.

#include <algorithm>
#include <cmath>

#include <QAbstractButton>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QSettings>
#include <QSpinBox>

#include "base/settings_keys.h"
#include "controller/controller.h"
#include "controller/transport/transport.h"
#include "controls/value_rules.h"

namespace rz {

float trainerSpeed(double start, double step, int passesPerStep, double target, int64_t pass) {
    const int64_t steps = std::max<int64_t>(0, pass - 1) / std::max(1, passesPerStep);
    const double toward = target >= start ? 1.0 : -1.0;
    double speed = start + toward * std::fabs(step) * static_cast<double>(steps);
    if (toward * (speed - target) > 0.0) {
        speed = target;
    }
    return validatedSpeed(static_cast<float>(speed));
}

}  // namespace rz

namespace {

// The signed speed of a pass from the panel's fields, in the current direction.
float speedOfPass(const RZController& c, int64_t pass) {
    constexpr double kPercent = 100.0;
    const float speed = rz::trainerSpeed(
        c.trainerStartField->value() / kPercent, c.trainerStepField->value() / kPercent,
        c.trainerPassesField->value(), c.trainerTargetField->value() / kPercent, pass);
    return c.rate < 0.0F ? -speed : speed;  // the trainer keeps the direction
}

void showTrainerState(const RZController& c) {
    const bool on = c.isTraining;
    c.trainerButton->setText(on ? RZController::tr("Stop") : RZController::tr("Start"));
    //: The passes the trainer has played; a dash before the first.
    c.trainerPass->setText(on ? RZController::tr("Pass %1").arg(c.speedTrainer->pass())
                              : RZController::tr("Pass \u2013"));
    c.trainerSpeed->setText(
        QStringLiteral("%1 %").arg(std::lround(std::fabs(static_cast<double>(c.rate)) * 100.0)));
}

}  // namespace

std::unique_ptr<rz::SpeedTrainer> RZController::makeSpeedTrainer() {
    auto trainer = std::make_unique<rz::SpeedTrainer>(rz::SpeedTrainer::Player{
        [this] { return qtMovie.get(); },
        [this] { return isLooping; },
        [this] { return rate; },
        [this](int64_t pass) { return speedOfPass(*this, pass); },
    });
    connect(trainer.get(), &rz::SpeedTrainer::speedTaken, this, &RZController::speedX);
    // The panel shows the pass and the speed at every look: a speed set by hand shows too.
    connect(trainer.get(), &rz::SpeedTrainer::looked, this, [this] { showTrainerState(*this); });
    connect(trainer.get(), &rz::SpeedTrainer::runningChanged, this, [this](bool running) {
        if (!running) {
            showTrainerState(*this);
        }
    });
    return trainer;
}

void RZController::connectTrainerPanel() {
    const auto key = [](const QWidget* field) {
        return rz::settings::kSpeedTrainerGroup + QLatin1Char('/') + field->objectName();
    };
    for (QSpinBox* field : {trainerStartField, trainerStepField, trainerPassesField,
                            trainerTargetField, countInClicksField, countInTempoField}) {
        bool isNumber = false;
        const int kept = prefs->value(key(field)).toInt(&isNumber);
        if (isNumber) {
            field->setValue(kept);  // bounded by the field
        }
        connect(field, &QSpinBox::valueChanged, this,
                [this, field, key](int value) { prefs->setValue(key(field), value); });
    }
    bool isNumber = false;
    const double gap = prefs->value(key(countInGapField)).toDouble(&isNumber);
    if (isNumber) {
        countInGapField->setValue(gap);
    }
    connect(countInGapField, &QDoubleSpinBox::valueChanged, this,
            [this, key](double value) { prefs->setValue(key(countInGapField), value); });
    for (QComboBox* field : {countInModeField, countInWhenField}) {
        const int kept = prefs->value(key(field)).toInt(&isNumber);
        if (isNumber && kept >= 0 && kept < field->count()) {
            field->setCurrentIndex(kept);
        }
        connect(field, &QComboBox::currentIndexChanged, this,
                [this, field, key](int index) { prefs->setValue(key(field), index); });
    }
}

void RZController::displaySpeedTrainer(QObject* /*sender*/) {
    if (speedTrainerPanel->isVisible()) {
        speedTrainerPanel->hide();
    } else {
        speedTrainerPanel->show();
        speedTrainerPanel->raise();
    }
}

void RZController::speedTrainerSwitch(QObject* sender) {
    if (isTraining) {
        stopSpeedTrainer();
        return;
    }
    if (!qtMovie) {
        return;
    }
    if (!isLooping) {
        loopSwitch(sender);
        if (!isLooping) {
            return;  // no marks to loop between
        }
    }
    speedTrainer->start();
    // Each pass is heard whole from its start, the count-in first: from A, playing.
    int64_t a = 0;
    int64_t b = 0;
    if (!isTraining || !rowMarks(&a, &b)) {
        return;
    }
    // The loaded movie plays, in the trainer's direction; the row chosen is not loaded again.
    qtMovie->stop();  // started again below, so that the count-in plays before the pass
    qtMovie->setTimeValue(rate < 0.0F ? std::max(a, b) : std::min(a, b));
    isPlaying = true;
    rz::showTransportImages(
        *this, rate < 0.0F ? rz::TransportImages::Backward : rz::TransportImages::Forward);
    startMovieAtRate();
    startCueTimer();
    movieTimeChanged();
}

void RZController::stopSpeedTrainer() {
    speedTrainer->stop();
}
