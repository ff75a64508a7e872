#pragma once

// The per-track settings: what the track database holds of the loaded track's speed, pitch,
// balance, gain and position while the user wants them remembered, and the wait after a change
// before the change is written, so that a slider's drag is written once. A write happens when
// the wait is over, at a pause, at the next load and at quitting, and only when something
// differs from what is kept. GUI thread.

#include <cstdint>
#include <optional>

#include <QObject>

#include "trackdb/track_store.h"

class QTimer;

namespace rz {

class TrackSettingsKeeper final : public QObject {
    Q_OBJECT

public:
    explicit TrackSettingsKeeper(QObject* parent = nullptr);

    // What the database holds for the loaded track (or, for a track it knows nothing of, what
    // it started with); none while nothing is remembered.
    const std::optional<TrackSettings>& kept() const { return kept_; }
    bool holds(const TrackSettings& now) const { return kept_ == now; }
    // Another track, or the setting turned off: nothing is known to be held.
    void forget();
    // What the database holds now, read or written elsewhere.
    void knowKept(const TrackSettings& settings);

    // What the database holds for `track`; none when nothing is, or it cannot be read (logged).
    static std::optional<TrackSettings> read(TrackStore& store, int64_t track);
    // Writes `now` for `track`; a failure is logged and what is kept stays as it was.
    bool keep(const TrackSettings& now, TrackStore& store, int64_t track);

    // A change: the write waits until no other change has come for a while.
    void noteChange();
    void cancelWait();

signals:
    // The wait after the last change is over: now is the time to write.
    void writeDue();
    // `settings` are now what the database holds for the track.
    void keptChanged(const rz::TrackSettings& settings);

private:
    std::optional<TrackSettings> kept_;
    QTimer* const wait_;
};

}  // namespace rz
