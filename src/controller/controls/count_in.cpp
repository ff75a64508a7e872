// The count-in's fields, read into the count-in object (features/count_in), and the
// tap-tempo button's presses handed to it.

#include <chrono>
#include <cmath>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSpinBox>

#include "controller/controller.h"

std::unique_ptr<rz::CountIn> RZController::makeCountIn() {
    auto made = std::make_unique<rz::CountIn>([this] { return qtMovie.get(); });
    connect(made.get(), &rz::CountIn::tempoTapped, this, [this](double tempo) {
        countInTempoField->setValue(static_cast<int>(std::lround(tempo)));  // bounded by the field
    });
    return made;
}

void RZController::countInUpdate(QObject* /*sender*/) {
    applyCountIn();
}

void RZController::applyCountIn() {
    if (!qtMovie) {
        return;
    }
    rz::media::QTCountIn settings;
    constexpr int kClicks = 1;
    constexpr int kGap = 2;
    const int mode = countInModeField->currentIndex();
    settings.kind = mode == kClicks ? rz::media::QTCountIn::Kind::kClicks
                    : mode == kGap  ? rz::media::QTCountIn::Kind::kGap
                                    : rz::media::QTCountIn::Kind::kOff;
    settings.everyPass = countInWhenField->currentIndex() == 0;
    settings.clicks = countInClicksField->value();
    constexpr double kMinuteSeconds = 60.0;
    settings.beatSeconds = kMinuteSeconds / countInTempoField->value();
    // A track with a grid counts a bar in at its own tempo, as fast as it plays now.
    const rz::analysis::BeatGrid& grid = trackBeats->grid();
    if (grid.tempo > 0.0 && rate != 0.0F) {
        settings.clicks = grid.beatsPerBar;
        settings.beatSeconds = kMinuteSeconds / (grid.tempo * std::fabs(rate));
    }
    settings.gapSeconds = countInGapField->value();
    countIn->apply(settings);
}

void RZController::tapTempo(QObject* /*sender*/) {
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    countIn->tap(now.count());
}
