#pragma once

// The part of the track heard: what is panned at a place kept alone or taken away, the channels,
// a band; handed to the loaded movie, which plays and writes it, and kept per track with the
// other settings of the track (as a TrackIsolation of the track database). GUI thread.

#include <functional>

#include <QObject>

#include "media/common/isolation_settings.h"
#include "trackdb/track_store_edit.h"

namespace rz {

namespace media {
class QTMovie;
}

class PartIsolation final : public QObject {
    Q_OBJECT

public:
    // `movie` gives the loaded movie, or null.
    explicit PartIsolation(std::function<media::QTMovie*()> movie, QObject* parent = nullptr);

    const media::IsolationSettings& settings() const { return settings_; }
    // Kept, and handed to the loaded movie (also when unchanged: the movie may be new). Values
    // out of their ranges are brought into them.
    void apply(media::IsolationSettings settings);

    // The same as the track database keeps them, each way; what the database holds out of the
    // ranges (a file changed by hand) is brought into them.
    static TrackIsolation kept(const media::IsolationSettings& settings);
    static media::IsolationSettings fromKept(const TrackIsolation& kept);

signals:
    void settingsChanged(const rz::media::IsolationSettings& settings);

private:
    const std::function<media::QTMovie*()> movie_;
    media::IsolationSettings settings_;
};

}  // namespace rz
