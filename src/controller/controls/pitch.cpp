// Pitch: the shift in cents, which every loaded movie gets.

#include <cstdint>

#include <QAbstractButton>

#include "controller/controller.h"
#include "controls/value_rules.h"
#include "ui/float_slider.h"
#include "ui/text_attributes.h"

namespace rz {

float semitoneStep(float pitch, bool up, double cents) {
    // Relative to the current shift: -350 goes to -250, not to a whole semitone.
    const auto moved = static_cast<float>(static_cast<double>(pitch) + (up ? cents : -cents));
    if (moved > kPitchLimitCents) {
        return kPitchLimitCents;
    }
    if (moved < -kPitchLimitCents) {
        return -kPitchLimitCents;
    }
    return moved;
}

QString pitchTitleText(float pitch) {
    return QString::asprintf("%d", static_cast<int>(pitch));  // the cast truncates toward zero
}

}  // namespace rz

void RZController::pitchUpdate(QObject* sender) {
    auto* slider = qobject_cast<rz::FloatSlider*>(sender);
    // Fractional cents and the slider's whole range go to the movie as they are.
    pitch = (slider != nullptr ? slider : pitchSlider)->floatValue();
    rz::setAttributedTitle(pitchResetButton, rz::pitchTitleText(pitch), controlColorAttributes);
    applyPitch();
}

void RZController::semiToneUp(QObject* /*sender*/) {
    pitchX(rz::semitoneStep(pitch, true));
}

void RZController::semiToneDown(QObject* /*sender*/) {
    pitchX(rz::semitoneStep(pitch, false));
}

void RZController::pitchUpFine(QObject* /*sender*/) {
    pitchX(rz::semitoneStep(pitch, true, rz::kFinePitchCents));
}

void RZController::pitchDownFine(QObject* /*sender*/) {
    pitchX(rz::semitoneStep(pitch, false, rz::kFinePitchCents));
}

void RZController::pitchX(float cents) {
    pitch = cents;
    pitchSlider->setDoubleValue(pitch);
    rz::setAttributedTitle(pitchResetButton, rz::pitchTitleText(pitch), controlColorAttributes);
    applyPitch();
}

void RZController::pitchReset(QObject* /*sender*/) {
    pitch = 0.0F;
    pitchSlider->setDoubleValue(pitch);
    rz::setAttributedTitle(pitchResetButton, QStringLiteral("0"), controlColorAttributes);
    applyPitch();
}

void RZController::applyPitch() {
    if (quickTimeMovie != nullptr) {
        quickTimeMovie->setPitchCents(pitch);
    }
    showChordsOnView();  // the names follow what is heard
    noteTrackSettingsChange();
}
