// Bass and treble: the controller's pair, each play-list row's own pair, and the loaded movie's
// tone filter.

#include <QAbstractButton>

#include "controller/controller.h"
#include "controls/value_rules.h"
#include "ui/float_slider.h"
#include "ui/text_attributes.h"

namespace rz {

int16_t toneFromSlider(double value) {
    // The conversion truncates toward zero; the 16-bit field keeps the low bits of the result.
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<int32_t>(value)));
}

}  // namespace rz

namespace {

constexpr int16_t kToneMin = 0;
constexpr int16_t kToneMax = 256;
constexpr int16_t kToneFlat = 128;

}  // namespace

void RZController::bassAndTrebleUpdate() {
    if (!qtMovie) {
        return;
    }
    // Only the first sound track is shaped; a movie without sound is left alone.
    qtMovie->setBassAndTreble(bass, treble);
}

void RZController::bassUpdate(QObject* sender) {
    auto* slider = qobject_cast<rz::FloatSlider*>(sender);
    bass = rz::toneFromSlider((slider != nullptr ? slider : bassSlider)->doubleValue());
    rz::setAttributedTitle(bassResetButton, QString::number(bass), controlColorAttributes);
    applyTone(bassArray, bass);
}

void RZController::bassMin(QObject* /*sender*/) {
    setBass(kToneMin, QStringLiteral("0"));
}
void RZController::bassMax(QObject* /*sender*/) {
    setBass(kToneMax, QStringLiteral("256"));
}
void RZController::bassReset(QObject* /*sender*/) {
    setBass(kToneFlat, QStringLiteral("128"));
}

void RZController::trebleUpdate(QObject* sender) {
    auto* slider = qobject_cast<rz::FloatSlider*>(sender);
    treble = rz::toneFromSlider((slider != nullptr ? slider : trebleSlider)->doubleValue());
    rz::setAttributedTitle(trebleResetButton, QString::number(treble), controlColorAttributes);
    applyTone(trebleArray, treble);
}

void RZController::trebleMin(QObject* /*sender*/) {
    setTreble(kToneMin, QStringLiteral("0"));
}
void RZController::trebleMax(QObject* /*sender*/) {
    setTreble(kToneMax, QStringLiteral("256"));
}
void RZController::trebleReset(QObject* /*sender*/) {
    setTreble(kToneFlat, QStringLiteral("128"));
}

void RZController::setBass(int16_t value, const QString& plainTitle) {
    bass = value;
    bassSlider->setDoubleValue(bass);
    rz::setPlainTitle(bassResetButton, plainTitle);
    applyTone(bassArray, bass);
}

void RZController::setTreble(int16_t value, const QString& plainTitle) {
    treble = value;
    trebleSlider->setDoubleValue(treble);
    rz::setPlainTitle(trebleResetButton, plainTitle);
    applyTone(trebleArray, treble);
}

void RZController::applyTone(QList<int16_t>& perRow, int16_t value) {
    if (!qtMovie) {
        return;
    }
    // The loaded track keeps its tone: loading it again brings the pair back.
    const int row = selectedRow();
    if (row >= 0 && row < perRow.size()) {
        perRow[row] = value;
    }
    bassAndTrebleUpdate();
}
