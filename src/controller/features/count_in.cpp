/*
 * Averages the latest unbroken run of taps into a tempo and passes count-in settings to the loaded
 * movie. A usable tempo only goes out as a signal. Tapping leaves the stored settings as they are.
 */
#include "controller/features/count_in.h"

#include <utility>

#include "controls/value_rules.h"
#include "media/movie/qt_movie.h"

namespace rz {

double tappedTempo(const QList<int64_t>& tapsMs) {
    // Walks back from the newest tap to a long pause or the interval limit; an empty list starts
    // at -1 and ends with 0 intervals.
    qsizetype first = tapsMs.size() - 1;
    while (first > 0 && tapsMs[first] - tapsMs[first - 1] <= kTapPauseMs &&
           tapsMs.size() - first < kTapIntervals + 1) {
        --first;
    }
    const qsizetype intervals = tapsMs.size() - 1 - first;
    if (intervals < 1) {
        return 0.0;
    }
    // Taps at 0, 500 and 1000 ms give 1000 / 2 = 500 ms, so 120 beats a minute.
    const double meanMs = static_cast<double>(tapsMs.last() - tapsMs[first]) / intervals;
    constexpr double kMinuteMs = 60000.0;
    // Taps all within one millisecond have a mean of 0, which must not divide.
    return meanMs > 0.0 ? kMinuteMs / meanMs : kMinuteMs;
}

namespace {

bool same(const media::QTCountIn& x, const media::QTCountIn& y) {
    return x.kind == y.kind && x.everyPass == y.everyPass && x.clicks == y.clicks &&
           x.beatSeconds == y.beatSeconds && x.gapSeconds == y.gapSeconds;
}

}  // namespace

CountIn::CountIn(std::function<media::QTMovie*()> movie, QObject* parent)
    : QObject(parent), movie_(std::move(movie)) {}

void CountIn::apply(const media::QTCountIn& settings) {
    const bool changed = !same(settings, settings_);
    settings_ = settings;
    if (media::QTMovie* movie = movie_(); movie != nullptr) {
        movie->setCountIn(settings_);
    }
    if (changed) {
        emit settingsChanged(settings_);
    }
}

void CountIn::tap(int64_t nowMs) {
    taps_.append(nowMs);
    constexpr qsizetype kKept = kTapIntervals + 1;
    if (taps_.size() > kKept) {
        taps_.remove(0, taps_.size() - kKept);
    }
    const double tempo = tappedTempo(taps_);
    if (tempo > 0.0) {
        emit tempoTapped(tempo);
    }
}

}  // namespace rz
