// Writing a movie of the loaded track: the settings the player applies now, handed to the
// writer of this layer.

#include "media/movie/movie_engine.h"
#include "media/movie/qt_movie.h"
#include "media/source/media_source.h"
#include "media/writing/movie_writer.h"

namespace rz::media {

namespace {

RenderSettings settingsOf(const MovieEngine& engine) {
    RenderSettings settings;
    settings.rate = engine.preferredRate();
    settings.pitchCents = engine.pitchCents();
    settings.bass = engine.bass();
    settings.treble = engine.treble();
    settings.balance = engine.balance();
    settings.gain = engine.muted() ? 0.0F : engine.volume();
    return settings;
}

}  // namespace

std::unique_ptr<MovieWriter> QTMovie::startWriting(const std::string& path) const {
    return MovieWriter::start(engine_->path(), path, settingsOf(*engine_));
}

bool QTMovie::writeToFile(const std::string& path, bool flatten, std::string* error) const {
    // Every written movie is self-contained: its sound and pictures are rendered into it, so
    // there is no reference form to choose instead.
    static_cast<void>(flatten);
    return startWriting(path)->wait(error);
}

}  // namespace rz::media
