// The track database from the controller's side: opened at window set-up, and asked for the
// named loops and markers of each track as it loads.

#include <QFileInfo>

#include "base/paths.h"
#include "base/system_log.h"
#include "controller/controller.h"
#include "controller/startup/track_store_notice.h"
#include "trackdb/track_fingerprint.h"
#include "view/practice_view.h"

namespace {

QString trackDatabasePath() {
    return rz::applicationSupportFolder() + QLatin1Char('/') + rz::TrackStore::kFileName;
}

// The store opened, told of in the window, which from now on shows what waits in it.
void adopt(RZController& c, rz::TrackStore::Opened opened) {
    c.trackStore = std::move(opened.store);
    if (c.trackStoreNotice == nullptr) {
        c.trackStoreNotice = new rz::TrackStoreNotice(c.mainWindow);
    }
    c.trackStoreNotice->follow(*c.trackStore, opened.notice, opened.logged);
}

}  // namespace

void RZController::openTrackDatabase() {
    // The folder and the file are made with the first loop or marker, not at every start.
    if (!QFileInfo::exists(trackDatabasePath())) {
        return;
    }
    adopt(*this, rz::TrackStore::open(trackDatabasePath()));
}

bool RZController::keepTrack() {
    if (!trackStore) {
        adopt(*this, rz::TrackStore::open(trackDatabasePath()));
    }
    if (!loadedTrack && !loadedFingerprint.isEmpty()) {
        loadedTrack = trackStore->trackFor(loadedFingerprint, loadedPath);
    }
    return loadedTrack.has_value();
}

void RZController::loadTrackMarks() {
    loadedTrack.reset();
    loadedFingerprint.clear();
    QList<rz::SavedLoop> loops;
    QList<rz::SavedMarker> trackMarkers;
    if (qtMovie) {
        // The outline costs a decoding of the whole track: it is made only for a view shown.
        practiceView->setTrack(practiceViewShown() ? qtMovie->peaks() : nullptr,
                               qtMovie->durationValue(), qtMovie->timeScale());
    } else {
        practiceView->setTrack(nullptr, 0, 1);
    }
    if (qtMovie) {
        QString error;
        loadedFingerprint = rz::trackFingerprint(loadedPath, &error).value_or(QString());
        if (loadedFingerprint.isEmpty()) {
            systemLog("loadFile: the track's loops and markers cannot be kept: " +
                      error.toStdString());
        } else if (trackStore) {
            loadedTrack = trackStore->knownTrack(loadedFingerprint, loadedPath);
        }
        if (loadedTrack) {
            loops = trackStore->loops(*loadedTrack);
            trackMarkers = trackStore->markers(*loadedTrack);
        }
    }
    trackMarks->reset(loops, trackMarkers);  // the list and the strip show them
    if (qtMovie) {
        trackHarmony->load({trackStore.get(), loadedTrack});
        trackBeats->load(loadedPath, {trackStore.get(), loadedTrack}, !trackHarmony->known());
    } else {
        trackHarmony->clear();
        trackBeats->clear();
    }
}
