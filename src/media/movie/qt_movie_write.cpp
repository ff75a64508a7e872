// Writing a movie of the loaded track: the settings the player applies now, handed to the
// writer of this layer.

#include <algorithm>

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
    settings.isolation = engine.isolation();
    return settings;
}

}  // namespace

std::unique_ptr<MovieWriter> QTMovie::startWriting(const std::string& path,
                                                   std::optional<QTTimeRange> passage) const {
    RenderSettings settings = settingsOf(*engine_);
    if (passage) {
        const int32_t scale = engine_->timeScale();
        const int64_t a = QTMakeTimeScaled(passage->time, scale).timeValue;
        const int64_t b = a + QTMakeTimeScaled(passage->duration, scale).timeValue;
        settings.passageStart = std::max<int64_t>(0, std::min(a, b));
        settings.passageEnd = std::max<int64_t>(settings.passageStart, std::max(a, b));
    }
    return MovieWriter::start(engine_->path(), path, settings);
}

bool QTMovie::writeToFile(const std::string& path, bool flatten, std::string* error) const {
    // Every written movie is self-contained: its sound and pictures are rendered into it, so
    // there is no reference form to choose instead.
    static_cast<void>(flatten);
    return startWriting(path)->wait(error);
}

}  // namespace rz::media
