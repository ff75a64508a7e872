#include "controller/features/speed_trainer.h"

#include <utility>

#include <QTimer>

#include "media/movie/qt_movie.h"

namespace rz {

namespace {

constexpr int kLookIntervalMs = 10;  // far shorter than any pass

}  // namespace

SpeedTrainer::SpeedTrainer(Player player, QObject* parent)
    : QObject(parent), player_(std::move(player)), timer_(new QTimer(this)) {
    connect(timer_, &QTimer::timeout, this, &SpeedTrainer::look);
}

void SpeedTrainer::start() {
    media::QTMovie* movie = player_.movie();
    if (running_ || movie == nullptr) {
        return;
    }
    running_ = true;
    movie_ = movie;
    pass_ = 1;
    wraps_ = movie->loopWraps();
    nextRate_ = 0.0F;
    emit runningChanged(true);
    emit passChanged(pass_);
    emit speedTaken(player_.speedOf(1));
    timer_->start(kLookIntervalMs);
    look();
}

void SpeedTrainer::stop() {
    if (!running_) {
        return;
    }
    running_ = false;
    timer_->stop();
    media::QTMovie* movie = player_.movie();
    if (movie != nullptr && movie == movie_ && nextRate_ != 0.0F) {
        movie->setRateAtNextWrap(0.0F);
    }
    nextRate_ = 0.0F;
    movie_ = nullptr;
    emit runningChanged(false);
}

void SpeedTrainer::look() {
    media::QTMovie* movie = player_.movie();
    if (movie == nullptr || movie != movie_ || !player_.looping()) {
        stop();
        return;
    }
    const uint64_t wraps = movie->loopWraps();
    const int64_t passBefore = pass_;
    while (wraps_ < wraps) {
        ++wraps_;
        ++pass_;
        if (nextRate_ != 0.0F) {
            // The movie took it at this wrap; the controls follow.
            const float taken = nextRate_;
            nextRate_ = 0.0F;
            emit speedTaken(taken);
        }
    }
    if (pass_ != passBefore) {
        emit passChanged(pass_);
    }
    if (nextRate_ == 0.0F) {
        const float next = player_.speedOf(pass_ + 1);
        nextRate_ = next != player_.rate() ? next : 0.0F;
    }
    // Given again at every look: starting to play, or a new speed set by hand, puts aside the
    // one the movie was waiting to take.
    if (nextRate_ != 0.0F) {
        movie->setRateAtNextWrap(nextRate_);
    }
    emit looked();
}

}  // namespace rz
