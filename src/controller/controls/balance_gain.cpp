// Balance and gain of the loaded movie, which carry over from track to track unless each track
// keeps its own; and the reset of every practice setting.

#include <QAbstractButton>
#include <QLocale>

#include "controller/controller.h"
#include "controls/value_rules.h"
#include "ui/float_slider.h"
#include "ui/text_attributes.h"

namespace rz {

namespace {
constexpr qsizetype kTitleChars = 4;  // what the reset buttons have room for
}  // namespace

QString balanceTitleText(float balance) {
    const double value = balance;
    //: The balance on its reset button: R (right) or L (left) and the amount, "R0.25".
    const QString side = value >= 0.0 ? RZController::tr("R%1") : RZController::tr("L%1");
    return side.arg(QLocale().toString(value >= 0.0 ? value : -value, 'f', 2)).left(kTitleChars);
}

QString gainTitleText(float gain) {
    return QLocale().toString(static_cast<double>(gain), 'f', 2).left(kTitleChars);
}

}  // namespace rz

void RZController::balanceUpdate(QObject* sender) {
    auto* slider = qobject_cast<rz::FloatSlider*>(sender);
    balance = (slider != nullptr ? slider : balanceSlider)->floatValue();
    rz::setAttributedTitle(balanceResetButton, rz::balanceTitleText(balance),
                           controlColorAttributes);
    if (quickTimeMovie != nullptr) {
        quickTimeMovie->setBalance(balance);
    }
    noteTrackSettingsChange();
}

void RZController::balanceLeftMax(QObject* /*sender*/) {
    setBalance(-1.0F, QStringLiteral("-1"));
}
void RZController::balanceRightMax(QObject* /*sender*/) {
    setBalance(1.0F, QStringLiteral("1.0"));
}
void RZController::balanceReset(QObject* /*sender*/) {
    setBalance(0.0F, QStringLiteral("0"));
}

void RZController::setBalance(float value, const QString& plainTitle) {
    balance = value;
    balanceSlider->setDoubleValue(balance);
    rz::setPlainTitle(balanceResetButton, plainTitle);
    if (quickTimeMovie != nullptr) {
        quickTimeMovie->setBalance(balance);
    }
    noteTrackSettingsChange();
}

void RZController::gainUpdate(QObject* sender) {
    auto* slider = qobject_cast<rz::FloatSlider*>(sender);
    gain = (slider != nullptr ? slider : gainSlider)->floatValue();
    rz::setAttributedTitle(gainResetButton, rz::gainTitleText(gain), controlColorAttributes);
    if (qtMovie) {
        qtMovie->setMuted(false);
        qtMovie->setVolume(gain);
    }
    noteTrackSettingsChange();
}

void RZController::volumeMin(QObject* /*sender*/) {
    setGain(0.0F, QStringLiteral("0"), false);
}
void RZController::volumeMax(QObject* /*sender*/) {
    setGain(1.0F, QStringLiteral("1.0"), false);
}
void RZController::gainReset(QObject* /*sender*/) {
    setGain(rz::kStartGain, QStringLiteral("0.5"), true);
}

void RZController::setGain(float value, const QString& plainTitle, bool unmute) {
    gain = value;
    gainSlider->setDoubleValue(gain);
    rz::setPlainTitle(gainResetButton, plainTitle);
    if (qtMovie) {
        if (unmute) {
            qtMovie->setMuted(false);
        }
        qtMovie->setVolume(gain);
    }
    noteTrackSettingsChange();
}

void RZController::resetAudio(QObject* sender) {
    gainReset(sender);
    bassReset(sender);
    trebleReset(sender);
    balanceReset(sender);
    speedReset(sender);
    pitchReset(sender);
}
