// Running the level meters: a reading of the loaded movie's sound every 0.1 s while it plays.

#include <algorithm>

#include <QAbstractButton>
#include <QLabel>
#include <QLocale>
#include <QSettings>
#include <QTimer>

#include "base/settings_keys.h"
#include "controller/controller.h"
#include "ui/level_indicator.h"

using rz::media::QTMeterReading;

void RZController::switchAudioLevels(bool on) {
    if (on) {
        // A timer that keeps ticking while a slider is dragged or a menu is open: nothing
        // here waits for the user.
        if (mTimer == nullptr) {
            mTimer = new QTimer(this);
            connect(mTimer, &QTimer::timeout, this, &RZController::audioLevelFireMethod);
        }
        mTimer->start(rz::kMeterIntervalMs);
        paceTicks();
        audioLevelIndicatorsState = true;
        return;
    }
    audioLevelIndicatorsState = false;
    if (mTimer != nullptr) {
        mTimer->stop();
        mTimer->deleteLater();
        mTimer = nullptr;
    }
    for (rz::LevelIndicator* indicator : mArray) {
        indicator->setDoubleValue(0.0);
    }
}

void RZController::audioLevelFireMethod() {
    QTMeterReading reading;
    if (!qtMovie || !qtMovie->meterReading(&reading)) {
        return;
    }
    const auto channels = std::min<uint32_t>(static_cast<uint32_t>(std::max(reading.channels, 0)),
                                             FrequencyLevels::kChannels);
    const auto bands = std::min<uint32_t>(static_cast<uint32_t>(std::max(reading.bands, 0)),
                                          FrequencyLevels::kBands);
    mFreqResults->numChannels = channels;
    mFreqResults->numBands = bands;
    for (uint32_t c = 0; c < channels; ++c) {
        for (uint32_t b = 0; b < bands; ++b) {
            mFreqResults->level[c * bands + b] = reading.bandLevels[c][b];
        }
        pAveragePowerLevels->level[c] = reading.averagePowerDb[c];
        pPeakHoldLevels->level[c] = reading.peakHoldDb[c];
    }

    auto next = mArray.cbegin();
    for (uint32_t c = 0; c < mFreqResults->numChannels; ++c) {
        for (uint32_t b = 0; b < mFreqResults->numBands && next != mArray.cend(); ++b, ++next) {
            (*next)->setDoubleValue(rz::LevelIndicator::kMaxValue *
                                    mFreqResults->level[c * mFreqResults->numBands + b]);
        }
        QLabel* field = c == 0 ? audioLevelLeft : audioLevelRight;
        field->setText(QLocale().toString(pAveragePowerLevels->level[c], 'f', 1));
    }
}

void RZController::toggleAudioLevelsPref(QObject* /*sender*/) {
    const QLatin1String key = rz::settings::kAudioLevels;
    if (prefs->value(key).toBool()) {
        prefs->setValue(key, false);
        audioLevelsPref->setChecked(false);
        switchAudioLevels(false);
        return;
    }
    prefs->setValue(key, true);
    audioLevelsPref->setChecked(true);
    // Without a track the next load starts them.
    if (qtMovie) {
        switchAudioLevels(true);
    }
}

void RZController::displayLevels(QObject* /*sender*/) {
    // Only the panel: the meters go on reading, or stay off, as they were.
    audioLevelsPanel->setVisible(!audioLevelsPanel->isVisible());
}
