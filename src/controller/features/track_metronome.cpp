/*
 * Holds the switch, level and grid itself and pushes them to whatever movie movie_() gives at that
 * moment, so settings made with no movie loaded reach one at the next setter call.
 */
#include "controller/features/track_metronome.h"

#include <algorithm>
#include <utility>

#include "media/movie/qt_movie.h"

namespace rz {

TrackMetronome::TrackMetronome(std::function<media::QTMovie*()> movie, QObject* parent)
    : QObject(parent), movie_(std::move(movie)) {}

void TrackMetronome::setOn(bool on) {
    const bool changed = on != on_;
    on_ = on;
    // Pushed even when the value is unchanged; only switched() depends on a real change.
    applyToMovie(false);
    if (changed) {
        emit switched(on_);
    }
}

void TrackMetronome::setLevel(float level) {
    level_ = std::clamp(level, 0.0F, 1.0F);
    applyToMovie(false);
}

void TrackMetronome::setGrid(const analysis::BeatGrid& grid) {
    grid_ = grid;
    applyToMovie(true);
}

void TrackMetronome::applyToMovie(bool withBeats) const {
    media::QTMovie* movie = movie_();
    if (movie == nullptr) {
        return;
    }
    // The beats are handed over only when the grid is set.
    if (withBeats) {
        movie->setMetronomeBeats(grid_.beats, grid_.beatsPerBar, grid_.firstDownbeat);
    }
    movie->setMetronomeLevel(level_);
    movie->setMetronomeOn(on_);
}

}  // namespace rz
