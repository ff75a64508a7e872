// The count-in: clicks at a tempo, or a silent gap, before a pass of the A-B loop, which the
// movie plays in its sound (and never writes). The tempo may be tapped.

#include <chrono>
#include <cmath>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSpinBox>

#include "controller/controller.h"
#include "controls/value_rules.h"

namespace rz {

double tappedTempo(const QList<int64_t>& tapsMs) {
    qsizetype first = tapsMs.size() - 1;
    while (first > 0 && tapsMs[first] - tapsMs[first - 1] <= kTapPauseMs &&
           tapsMs.size() - first < kTapIntervals + 1) {
        --first;
    }
    const qsizetype intervals = tapsMs.size() - 1 - first;
    if (intervals < 1) {
        return 0.0;
    }
    const double meanMs = static_cast<double>(tapsMs.last() - tapsMs[first]) / intervals;
    constexpr double kMinuteMs = 60000.0;
    return meanMs > 0.0 ? kMinuteMs / meanMs : kMinuteMs;
}

}  // namespace rz

void RZController::countInUpdate(QObject* /*sender*/) {
    applyCountIn();
}

void RZController::applyCountIn() {
    if (!qtMovie) {
        return;
    }
    rz::media::QTCountIn countIn;
    constexpr int kClicks = 1;
    constexpr int kGap = 2;
    const int mode = countInModeField->currentIndex();
    countIn.kind = mode == kClicks ? rz::media::QTCountIn::Kind::kClicks
                   : mode == kGap  ? rz::media::QTCountIn::Kind::kGap
                                   : rz::media::QTCountIn::Kind::kOff;
    countIn.everyPass = countInWhenField->currentIndex() == 0;
    countIn.clicks = countInClicksField->value();
    constexpr double kMinuteSeconds = 60.0;
    countIn.beatSeconds = kMinuteSeconds / countInTempoField->value();
    countIn.gapSeconds = countInGapField->value();
    qtMovie->setCountIn(countIn);
}

void RZController::tapTempo(QObject* /*sender*/) {
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    tempoTaps.append(now.count());
    constexpr qsizetype kKept = rz::kTapIntervals + 1;
    if (tempoTaps.size() > kKept) {
        tempoTaps.remove(0, tempoTaps.size() - kKept);
    }
    const double tempo = rz::tappedTempo(tempoTaps);
    if (tempo > 0.0) {
        countInTempoField->setValue(static_cast<int>(std::lround(tempo)));  // bounded by the field
    }
}
