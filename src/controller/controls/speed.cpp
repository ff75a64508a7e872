// Speed: the signed rate, its rules, its title and when the movie gets it.

#include <QAbstractButton>
#include <QLocale>

#include "controller/controller.h"
#include "controller/transport/transport.h"
#include "controls/value_rules.h"
#include "ui/float_slider.h"
#include "ui/images.h"
#include "ui/text_attributes.h"

namespace rz {

float speedOutOfDeadZone(float rate) {
    // Compared in double: the float nearest 0.35 lies just below it and is put back as itself.
    const double value = rate;
    if (value > 0.0 && value < kSpeedDeadZone) {
        return static_cast<float>(kSpeedDeadZone);
    }
    if (value < 0.0 && value > -kSpeedDeadZone) {
        return static_cast<float>(-kSpeedDeadZone);
    }
    return rate;
}

float validatedSpeed(float rate) {
    rate = speedOutOfDeadZone(rate);
    if (rate > kSpeedLimit) {
        return static_cast<float>(kSpeedLimit);
    }
    if (rate < -kSpeedLimit) {
        return static_cast<float>(-kSpeedLimit);
    }
    return rate;
}

float speedStep(float rate, bool faster, double step) {
    const double value = rate;
    const double away = value > 0.0 ? step : -step;
    return validatedSpeed(static_cast<float>(faster ? value + away : value - away));
}

QString speedTitleText(float rate) {
    return QLocale().toString(static_cast<double>(rate), 'f', 2);  // "0,75" in German
}

}  // namespace rz

namespace {

rz::FloatSlider* sliderOr(QObject* sender, rz::FloatSlider* fallback) {
    auto* slider = qobject_cast<rz::FloatSlider*>(sender);
    return slider != nullptr ? slider : fallback;
}

}  // namespace

void RZController::showSpeedTitle() {
    rz::setAttributedTitle(speedResetButton, rz::speedTitleText(rate), controlColorAttributes);
}

void RZController::speedUpdate(QObject* sender) {
    rz::FloatSlider* slider = sliderOr(sender, speedSlider);
    rate = slider->floatValue();
    // The slider's own range bounds it; only the dead zone is kept clear.
    if (const float outside = rz::speedOutOfDeadZone(rate); outside != rate) {
        rate = outside;
        slider->setDoubleValue(rate);
    }
    showSpeedTitle();
    applyRate();
}

void RZController::speedUp(QObject* /*sender*/) {
    rate = rz::speedStep(rate, true);
    speedValidate();
    applyRate();
}

void RZController::speedDown(QObject* /*sender*/) {
    rate = rz::speedStep(rate, false);
    speedValidate();
    applyRate();
}

void RZController::speedUpFine(QObject* /*sender*/) {
    speedX(rz::speedStep(rate, true, rz::kSpeedFineStep));
}

void RZController::speedDownFine(QObject* /*sender*/) {
    speedX(rz::speedStep(rate, false, rz::kSpeedFineStep));
}

void RZController::speed05(QObject* /*sender*/) {
    speedX(0.5F);
}
void RZController::speed075(QObject* /*sender*/) {
    speedX(0.75F);
}
void RZController::speed150(QObject* /*sender*/) {
    speedX(1.5F);
}
void RZController::speed20(QObject* /*sender*/) {
    speedX(2.0F);
}

void RZController::speedX(float value) {
    rate = value;
    speedValidate();
    applyRate();
}

void RZController::speedValidate() {
    rate = rz::validatedSpeed(rate);
    speedSlider->setDoubleValue(rate);
    showSpeedTitle();
}

void RZController::speedReset(QObject* /*sender*/) {
    rate = 1.0F;
    rz::setAttributedTitle(speedResetButton, QStringLiteral("1.0"), controlColorAttributes);
    speedSlider->setDoubleValue(rate);
    rz::setButtonImage(playBackwardButton, QStringLiteral("db_Play_R_off.png"));
    if (isPlaying) {
        rz::setButtonImage(playForwardButton, QStringLiteral("db_Play_F_on.png"));
        if (qtMovie) {
            qtMovie->setRate(rate);
        }
    }
    noteTrackSettingsChange();
}

void RZController::applyRate() {
    if (!qtMovie) {
        return;
    }
    noteTrackSettingsChange();
    applyCountIn();  // a count-in at the track's tempo goes as fast as the track
    if (isPlaying) {
        qtMovie->setRate(rate);
        // The buttons follow the direction; a rate of 0 still counts as playing forward.
        rz::showTransportImages(
            *this, rate < 0.0F ? rz::TransportImages::Backward : rz::TransportImages::Forward);
    }
    startCueTimer();
}
