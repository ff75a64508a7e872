#pragma once

// The picture of the loaded movie: the frame due at the movie's current time, at any rate and
// in either direction, scaled smoothly to the view with its aspect kept, black around it and
// black when there is no picture.

#include <QWidget>
#include <functional>
#include <memory>

class QTimer;

namespace rz::media {
class QTMovie;
}  // namespace rz::media

namespace rz::media {
class VideoDecoder;
struct VideoFrame;
}  // namespace rz::media

namespace rz {

class MovieView : public QWidget {
    Q_OBJECT
public:
    // Where the movie is and how fast it goes, read at each tick of the display.
    struct Clock {
        double seconds = 0;
        double rate = 0;
    };
    using ClockFunction = std::function<Clock()>;

    explicit MovieView(QWidget* parent = nullptr);
    ~MovieView() override;

    // Shows `movie`'s picture, or black for nullptr or a movie without video. The view reads
    // the movie at every tick: give it nullptr (or the next movie) before the movie goes.
    void setMovie(rz::media::QTMovie* movie);
    rz::media::QTMovie* movie() const { return movie_; }

    // Shows the pictures of `decoder` at the times `clock` gives; nullptr shows black.
    void setVideo(std::shared_ptr<media::VideoDecoder> decoder, ClockFunction clock);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void tick();
    void startTicking();
    void tellOutputSize();
    QRect pictureRect() const;

    QTimer* timer_;
    rz::media::QTMovie* movie_ = nullptr;
    std::shared_ptr<media::VideoDecoder> decoder_;
    ClockFunction clock_;
    std::shared_ptr<const media::VideoFrame> frame_;
};

}  // namespace rz
