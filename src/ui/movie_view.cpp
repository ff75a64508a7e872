#include "ui/movie_view.h"

#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <cmath>

#include "media/video/video_decoder.h"

namespace rz {

namespace {

// A screen that does not say its refresh rate is taken to be the common 60 Hz.
constexpr double kFallbackRefreshHz = 60;

}  // namespace

MovieView::MovieView(QWidget* parent) : QWidget(parent), timer_(new QTimer(this)) {
    // Each tick paints whatever the frame due needs; a coarse timer would skip some of them.
    timer_->setTimerType(Qt::PreciseTimer);
    connect(timer_, &QTimer::timeout, this, &MovieView::tick);
    setAttribute(Qt::WA_OpaquePaintEvent);  // every pixel is painted, black or picture
    setMinimumSize(16, 9);                  // still a picture, however small the panel
}

MovieView::~MovieView() = default;

void MovieView::setVideo(std::shared_ptr<media::VideoDecoder> decoder, ClockFunction clock) {
    decoder_ = std::move(decoder);
    clock_ = decoder_ ? std::move(clock) : ClockFunction{};
    frame_.reset();
    if (decoder_ && clock_) {
        tellOutputSize();
        startTicking();
        tick();
    } else {
        timer_->stop();
    }
    update();
}

void MovieView::startTicking() {
    if (!decoder_ || !isVisible()) {
        return;
    }
    const QScreen* display = screen();
    double hz = display != nullptr ? display->refreshRate() : kFallbackRefreshHz;
    if (!(hz >= 1)) {
        hz = kFallbackRefreshHz;
    }
    timer_->start(std::max(1, static_cast<int>(std::floor(1000.0 / hz))));
}

void MovieView::tick() {
    if (!decoder_ || !clock_) {
        return;
    }
    const Clock now = clock_();
    std::shared_ptr<const media::VideoFrame> due = decoder_->frameAt(now.seconds, now.rate);
    if (due != frame_) {
        frame_ = std::move(due);
        update();
    }
}

void MovieView::tellOutputSize() {
    if (decoder_) {
        const qreal ratio = devicePixelRatioF();
        const QRect picture = pictureRect();
        decoder_->setOutputSize(static_cast<int>(std::lround(picture.width() * ratio)),
                                static_cast<int>(std::lround(picture.height() * ratio)));
    }
}

// The largest rectangle of the picture's aspect that fits the view, centred.
QRect MovieView::pictureRect() const {
    if (!decoder_ || decoder_->displayWidth() <= 0 || decoder_->displayHeight() <= 0) {
        return rect();
    }
    QSize size(decoder_->displayWidth(), decoder_->displayHeight());
    size.scale(this->size(), Qt::KeepAspectRatio);
    QRect picture(QPoint(0, 0), size);
    picture.moveCenter(rect().center());
    return picture;
}

void MovieView::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (!frame_ || !decoder_) {
        return;
    }
    // The frame's pixels are borrowed, not copied: frame_ keeps them alive through the paint.
    const QImage image(frame_->pixels.get(), frame_->width, frame_->height, frame_->stride,
                       QImage::Format_RGB32);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(pictureRect(), image);
}

void MovieView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    tellOutputSize();
}

void MovieView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    startTicking();
}

void MovieView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    timer_->stop();  // a panel off screen costs nothing
}

}  // namespace rz
