// MovieView on a QTMovie: its decoder and its clock. Apart from the rest of the view so that
// what shows decoded video needs no movie.

#include "media/movie/qt_movie.h"
#include "ui/movie_view.h"

using rz::media::QTMovie;
using rz::media::QTTime;

namespace rz {

void MovieView::setMovie(QTMovie* movie) {
    movie_ = movie;
    if (movie == nullptr || !movie->hasVideo()) {
        setVideo(nullptr, {});
        return;
    }
    setVideo(movie->openVideoDecoder(), [movie] {
        const QTTime time = movie->currentTime();
        const double seconds =
            time.timeScale > 0 ? static_cast<double>(time.timeValue) / time.timeScale : 0;
        return Clock{seconds, movie->rate()};
    });
}

}  // namespace rz
