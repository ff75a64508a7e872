// The loaded track's marks and the keeper of its settings, wired to what shows them and to the
// write they ask for; its beats, to the metronome and the count-in. The trainer and the count-in
// are made and wired beside their panel's fields (speed_trainer.cpp, count_in.cpp).

#include "controller/controller.h"

void RZController::connectFeatures() {
    connect(trackMarks.get(), &rz::TrackMarks::changed, this, [this] {
        showLoopList();
        showMarksOnView();
    });
    connect(trackMarks.get(), &rz::TrackMarks::replaced, markHistory.get(),
            &rz::MarkHistory::clear);
    connect(trackSettingsKeeper.get(), &rz::TrackSettingsKeeper::writeDue, this,
            &RZController::keepTrackSettings);
    // The metronome and the count-in follow the loaded track's grid.
    connect(trackBeats.get(), &rz::TrackBeats::gridChanged, this, [this] {
        trackMetronome->setGrid(trackBeats->grid());
        applyCountIn();
    });
    connect(partIsolation.get(), &rz::PartIsolation::settingsChanged, this,
            [this](const rz::media::IsolationSettings& settings) {
                showIsolation(settings);
                noteTrackSettingsChange();
            });
    connect(trackBeats.get(), &rz::TrackBeats::trackAnalysed, trackHarmony.get(),
            &rz::TrackHarmony::analysed);
}
