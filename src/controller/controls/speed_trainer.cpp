// The speed trainer's panel and the rule of its speeds; the passes are counted by the trainer
// object (features/speed_trainer).

#include <algorithm>
#include <cmath>

#include <QAbstractButton>
#include <QLabel>
#include <QSpinBox>

#include "controller/controller.h"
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
}

void RZController::stopSpeedTrainer() {
    speedTrainer->stop();
}

float RZController::trainerSpeedOf(int64_t pass) const {
    constexpr double kPercent = 100.0;
    const float speed = rz::trainerSpeed(
        trainerStartField->value() / kPercent, trainerStepField->value() / kPercent,
        trainerPassesField->value(), trainerTargetField->value() / kPercent, pass);
    return rate < 0.0F ? -speed : speed;  // the trainer keeps the direction
}

void RZController::showTrainerState() {
    trainerButton->setText(isTraining ? tr("Stop") : tr("Start"));
    //: The passes the trainer has played; a dash before the first.
    trainerPass->setText(isTraining ? tr("Pass %1").arg(speedTrainer->pass()) : tr("Pass \u2013"));
    trainerSpeed->setText(
        QStringLiteral("%1 %").arg(std::lround(std::fabs(static_cast<double>(rate)) * 100.0)));
}
