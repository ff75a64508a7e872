// The speed trainer: the A-B loop played again and again, the speed stepping toward a target
// after every so many passes. The movie takes each new speed at the loop's wrap, so that every
// pass is heard whole at one speed; the trainer learns of the wraps from the movie's count.

#include <algorithm>
#include <cmath>

#include <QAbstractButton>
#include <QLabel>
#include <QSpinBox>
#include <QTimer>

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

namespace {

constexpr int kTrainerPollMs = 10;  // far shorter than any pass

}  // namespace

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
    isTraining = true;
    trainerMovie = quickTimeMovie;
    trainerPassCount = 1;
    trainerWraps = qtMovie->loopWraps();
    trainerNextRate = 0.0F;
    speedX(trainerSpeedOf(1));
    if (trainerTimer == nullptr) {
        trainerTimer = new QTimer(this);
        connect(trainerTimer, &QTimer::timeout, this, [this] { trainerTick(); });
    }
    trainerTimer->start(kTrainerPollMs);
    trainerTick();
}

void RZController::stopSpeedTrainer() {
    if (!isTraining) {
        return;
    }
    isTraining = false;
    trainerTimer->stop();
    if (qtMovie && quickTimeMovie == trainerMovie && trainerNextRate != 0.0F) {
        qtMovie->setRateAtNextWrap(0.0F);
    }
    trainerNextRate = 0.0F;
    trainerMovie = nullptr;
    showTrainerState();
}

float RZController::trainerSpeedOf(int64_t pass) const {
    constexpr double kPercent = 100.0;
    const float speed = rz::trainerSpeed(
        trainerStartField->value() / kPercent, trainerStepField->value() / kPercent,
        trainerPassesField->value(), trainerTargetField->value() / kPercent, pass);
    return rate < 0.0F ? -speed : speed;  // the trainer keeps the direction
}

void RZController::trainerTick() {
    if (!qtMovie || quickTimeMovie != trainerMovie || !isLooping) {
        stopSpeedTrainer();
        return;
    }
    const uint64_t wraps = qtMovie->loopWraps();
    while (trainerWraps < wraps) {
        ++trainerWraps;
        ++trainerPassCount;
        if (trainerNextRate != 0.0F) {
            // The movie took it at this wrap; the controls and the title follow.
            const float taken = trainerNextRate;
            trainerNextRate = 0.0F;
            speedX(taken);
        }
    }
    if (trainerNextRate == 0.0F) {
        const float next = trainerSpeedOf(trainerPassCount + 1);
        trainerNextRate = next != rate ? next : 0.0F;
    }
    // Given again at every look: starting to play, or a new speed set by hand, puts aside
    // the one the movie was waiting to take.
    if (trainerNextRate != 0.0F) {
        qtMovie->setRateAtNextWrap(trainerNextRate);
    }
    showTrainerState();
}

void RZController::showTrainerState() {
    trainerButton->setText(isTraining ? tr("Stop") : tr("Start"));
    //: The passes the trainer has played; a dash before the first.
    trainerPass->setText(isTraining ? tr("Pass %1").arg(trainerPassCount) : tr("Pass \u2013"));
    trainerSpeed->setText(
        QStringLiteral("%1 %").arg(std::lround(std::fabs(static_cast<double>(rate)) * 100.0)));
}
