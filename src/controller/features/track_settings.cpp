#include "controller/features/track_settings.h"

#include <QTimer>

#include "base/system_log.h"

namespace rz {

namespace {

// Long enough for a slider's drag or a run of key presses to end before the write, short enough
// that a change is on disk soon after the user stops.
constexpr int kKeepDelayMs = 700;

}  // namespace

TrackSettingsKeeper::TrackSettingsKeeper(QObject* parent)
    : QObject(parent), wait_(new QTimer(this)) {
    wait_->setSingleShot(true);
    wait_->setInterval(kKeepDelayMs);
    connect(wait_, &QTimer::timeout, this, &TrackSettingsKeeper::writeDue);
}

void TrackSettingsKeeper::forget() {
    kept_.reset();
}

void TrackSettingsKeeper::knowKept(const TrackSettings& settings) {
    const bool changed = kept_ != settings;
    kept_ = settings;
    if (changed) {
        emit keptChanged(settings);
    }
}

std::optional<TrackSettings> TrackSettingsKeeper::read(TrackStore& store, int64_t track) {
    std::optional<TrackSettings> kept = store.settings(track);
    if (!kept && !store.lastError().isEmpty()) {
        systemLog("restoreTrackSettings: " + store.lastError().toStdString());
    }
    return kept;
}

bool TrackSettingsKeeper::keep(const TrackSettings& now, TrackStore& store, int64_t track) {
    if (!store.keepSettings(track, now)) {
        systemLog("keepTrackSettings: the track's settings could not be kept: " +
                  store.lastError().toStdString());
        return false;
    }
    knowKept(now);
    return true;
}

void TrackSettingsKeeper::noteChange() {
    wait_->start();  // a change within the wait puts the write off again
}

void TrackSettingsKeeper::cancelWait() {
    wait_->stop();
}

}  // namespace rz
