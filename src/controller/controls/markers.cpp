// Markers: named places of the track (verse, solo, bridge), dropped at the position heard and
// jumped between. A jump is a seek and follows the seek rules.

#include "controller/controller.h"

using rz::media::QTMakeTime;
using rz::media::QTMakeTimeScaled;
using rz::media::QTTime;

namespace {

// Going back from just past a marker while playing lands on the one before it, as a player's
// previous-track key does.
constexpr double kBackGraceSeconds = 0.5;
// Closer than this a marker counts as where the playhead is.
constexpr double kSameSpotSeconds = 0.01;

}  // namespace

void RZController::addMarker(QObject*) {
    if (!qtMovie) {
        return;
    }
    const QTTime heard = qtMovie->currentTime();
    if (trackMarks->markerNear(heard.timeValue, heard.timeScale, kSameSpotSeconds) >= 0) {
        return;  // one marker a spot: a second one there would only hide the first's name
    }
    const rz::SavedMarker marker{0, tr("Marker %1").arg(markers.size() + 1), heard.timeValue,
                                 heard.timeScale};
    const int index = trackMarks->addMarker(marker, markPlace());
    markHistory->done(
        tr("Add Marker"),
        [this, index] { trackMarks->remove(rz::MarkKind::kMarker, index, trackStore.get()); },
        [this, marker] { trackMarks->addMarker(marker, markPlace()); });
}

void RZController::goToMarker(int index) {
    if (index < 0 || index >= markers.size() || !qtMovie) {
        return;
    }
    const rz::SavedMarker& m = markers[index];
    seekFromView(QTMakeTimeScaled(QTMakeTime(m.at, m.timeScale), qtMovie->timeScale()).timeValue);
}

void RZController::previousMarker(QObject*) {
    if (!qtMovie || markers.isEmpty()) {
        return;
    }
    const double scale = qtMovie->timeScale();
    const double grace = (qtMovie->rate() != 0 ? kBackGraceSeconds : kSameSpotSeconds) * scale;
    const double now = static_cast<double>(qtMovie->timeValue());
    for (int i = static_cast<int>(markers.size()) - 1; i >= 0; --i) {
        const auto& m = markers[i];
        const double at = static_cast<double>(m.at) * scale / m.timeScale;
        if (at < now - grace) {
            goToMarker(i);
            return;
        }
    }
}

void RZController::nextMarker(QObject*) {
    if (!qtMovie) {
        return;
    }
    const double scale = qtMovie->timeScale();
    const double now = static_cast<double>(qtMovie->timeValue());
    for (int i = 0; i < markers.size(); ++i) {
        const auto& m = markers[i];
        if (static_cast<double>(m.at) * scale / m.timeScale > now + kSameSpotSeconds * scale) {
            goToMarker(i);
            return;
        }
    }
}

void RZController::renameMarker(int index, const QString& name) {
    renameMark(rz::MarkKind::kMarker, index, name);
}

void RZController::deleteMarker(int index) {
    deleteMark(rz::MarkKind::kMarker, index);
}
