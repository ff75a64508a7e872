// What the preferences window's controls change: the text colour, the automatic update check
// and the start-up gain; and the update check the user asks for.

#include <QAbstractButton>
#include <QMainWindow>
#include <QSettings>

#include "app/controller.h"
#include "base/settings_keys.h"
#include "prefs/text_color.h"
#include "ui/float_slider.h"
#include "ui/radio_matrix.h"
#include "update/software_updater.h"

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
    // Decided by the stored setting, not by the check box: an absent value counts as on, so
    // the first use turns the check off.
    const QLatin1String key = rz::settings::kSoftwareUpdateCheck;
    const bool wasOn = !prefs->contains(key) || prefs->value(key).toBool();
    prefs->setValue(key, !wasOn);
    autoCheckForUpdatesPref->setChecked(!wasOn);
}

void RZController::updateDefaultAudioPref(QObject*) {
    if (prefs == nullptr) {
        return;
    }
    prefs->setValue(rz::settings::kDefaultAudioLevel, gainSlider->floatValue());
}

void RZController::checkSoftwareUpdate(QObject*) {
    // The updater lives with the main window to the end of the run, showing its own panel;
    // each check is a new one.
    auto* updater = new rz::SoftwareUpdater(mainWindow, mainWindow);
    updater->initManual();
}
