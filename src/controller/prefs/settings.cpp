// What the preferences window's controls change: the text colour, the automatic update check,
// the start-up gain and the per-track settings; and the update check the user asks for.

#include <cmath>

#include <QAbstractButton>
#include <QMainWindow>
#include <QSettings>

#include "base/settings_keys.h"
#include "controller/controller.h"
#include "controller/prefs/text_color.h"
#include "ui/float_slider.h"
#include "ui/radio_matrix.h"

void RZController::toggleTextColor(QObject*) {
    constexpr int kOrange = 2;  // the highest tag with a colour of its own; above it, green
    constexpr int kGreen = 3;
    const int tag = colorMatrix->selectedTag();
    const int stored = tag >= 0 && tag <= kOrange ? tag : kGreen;
    prefs->setValue(rz::settings::kTextColor, stored);
    // The reset buttons sit over the scales that change colour: they are drawn again at once
    // so that none keeps pixels of the old colour.
    for (QAbstractButton* button :
         {bassResetButton, trebleResetButton, balanceResetButton, gainResetButton}) {
        button->repaint();
    }
    setTextColor(rz::textColorForSetting(stored));
}

void RZController::toggleSoftwareUpdateCheck(QObject*) {
    if (autoCheckForUpdatesPref == nullptr) {
        return;  // a build without the update check keeps no such setting
    }
    // Decided by the stored setting, not by the check box: an absent value counts as on, so
    // the first use turns the check off.
    const QLatin1String key = rz::settings::kSoftwareUpdateCheck;
    const bool wasOn = rz::settings::onUnlessStoredOff(*prefs, key);
    prefs->setValue(key, !wasOn);
    autoCheckForUpdatesPref->setChecked(!wasOn);
}

void RZController::updateDefaultAudioPref(QObject*) {
    if (prefs == nullptr) {
        return;
    }
    prefs->setValue(rz::settings::kDefaultAudioLevel, gainSlider->floatValue());
}

std::optional<float> RZController::storedStartUpGain() const {
    const float level = prefs->value(rz::settings::kDefaultAudioLevel, 0.0F).toFloat();
    if (level == 0.0F || !std::isfinite(level)) {
        return std::nullopt;
    }
    return level;
}

void RZController::toggleRememberTrackSettings(QObject*) {
    // As the update check's box: the stored setting decides, absent counting as off.
    const bool on = !remembersTrackSettings();
    if (!on) {
        keepTrackSettings();  // a change made while it was on is kept
    }
    prefs->setValue(rz::settings::kRememberTrackSettings, on);
    rememberTrackSettingsPref->setChecked(on);
    resumeTrackPositionPref->setEnabled(on);
    trackSettingsKeeper->forget();
    if (on) {
        noteTrackSettingsChange();  // the loaded track keeps what it plays with now
    }
}

void RZController::toggleResumeTrackPosition(QObject*) {
    const QLatin1String key = rz::settings::kResumeTrackPosition;
    const bool wasOn = rz::settings::onUnlessStoredOff(*prefs, key);
    prefs->setValue(key, !wasOn);
    resumeTrackPositionPref->setChecked(!wasOn);
}

void RZController::checkSoftwareUpdate(QObject*) {
    if (startUpdateCheck) {
        startUpdateCheck();
    }
}
