#pragma once

// The count-in: clicks at a tempo, or a silent gap, before a pass of the A-B loop, which the
// movie plays in its sound (and never writes). The tempo may be tapped. GUI thread.

#include <cstdint>
#include <functional>

#include <QList>
#include <QObject>

#include "media/common/movie_types.h"

namespace rz {

namespace media {
class QTMovie;
}

class CountIn final : public QObject {
    Q_OBJECT

public:
    // `movie` gives the loaded movie, or null.
    explicit CountIn(std::function<media::QTMovie*()> movie, QObject* parent = nullptr);

    const media::QTCountIn& settings() const { return settings_; }
    // Kept, and handed to the loaded movie (also when unchanged: the movie may be new).
    void apply(const media::QTCountIn& settings);
    // A press of the tap-tempo button at `nowMs` of a steady clock.
    void tap(int64_t nowMs);

signals:
    void settingsChanged(const rz::media::QTCountIn& settings);
    // The presses so far give this tempo, in beats a minute.
    void tempoTapped(double beatsPerMinute);

private:
    const std::function<media::QTMovie*()> movie_;
    media::QTCountIn settings_;
    QList<int64_t> taps_;  // the last presses, as many as the tempo is counted over
};

}  // namespace rz
