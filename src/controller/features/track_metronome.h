#pragma once

// The metronome: clicks on the loaded track's beats, accented on each downbeat, heard with the
// music at its speed and in its direction (the movie plays them in its sound and never writes
// them), at a level of their own. On or off for every track alike. GUI thread.

#include <functional>

#include <QObject>

#include "analysis/beat_grid.h"

namespace rz {

namespace media {
class QTMovie;
}

class TrackMetronome final : public QObject {
    Q_OBJECT

public:
    // `movie` gives the loaded movie, or null.
    explicit TrackMetronome(std::function<media::QTMovie*()> movie, QObject* parent = nullptr);

    bool isOn() const { return on_; }
    float level() const { return level_; }
    void setOn(bool on);
    // 0 to 1; outside, the nearer end.
    void setLevel(float level);
    // The beats to click on: the loaded track's grid, handed to the loaded movie.
    void setGrid(const analysis::BeatGrid& grid);

signals:
    void switched(bool on);

private:
    void applyToMovie(bool withBeats) const;

    const std::function<media::QTMovie*()> movie_;
    analysis::BeatGrid grid_;
    bool on_ = false;
    float level_ = 0.5F;
};

}  // namespace rz
