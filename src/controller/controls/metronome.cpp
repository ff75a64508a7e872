// The metronome, switched from the Controls menu or its key, as the user left it at the last
// run; it clicks on the grid the loaded track's beats give it.

#include <QAction>

#include "base/settings_keys.h"
#include "controller/controller.h"

void RZController::toggleMetronome(QObject* /*sender*/) {
    trackMetronome->setOn(!trackMetronome->isOn());
}

void RZController::restoreMetronome() {
    bool number = false;
    const float level = prefs->value(rz::settings::kMetronomeLevel).toFloat(&number);
    if (number) {
        trackMetronome->setLevel(level);
    }
    trackMetronome->setOn(prefs->value(rz::settings::kMetronome).toBool());
    metronomeMenuItem->setChecked(trackMetronome->isOn());
    connect(trackMetronome.get(), &rz::TrackMetronome::switched, this, [this](bool on) {
        metronomeMenuItem->setChecked(on);
        prefs->setValue(rz::settings::kMetronome, on);
    });
}
