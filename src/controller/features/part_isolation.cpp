/*
 * Brings isolation settings into range, hands them to the loaded movie and converts them to and
 * from the form kept per track. Both apply() and fromKept() go through the same bounding, so
 * values from a caller and from the database obey one set of rules. Only a real change is
 * signalled.
 */
#include "controller/features/part_isolation.h"

#include <algorithm>
#include <cmath>

#include "media/movie/qt_movie.h"

namespace rz {

namespace {

using media::IsolationSettings;

float within(float value, float lo, float hi, float otherwise) {
    // Clamping alone would let NaN through; an infinite value also gets the fallback, not the
    // nearer limit.
    return std::isfinite(value) ? std::clamp(value, lo, hi) : otherwise;
}

// Into the ranges the tools accept; a band whose edges cross has none.
IsolationSettings bounded(IsolationSettings s) {
    s.panPosition = within(s.panPosition, -1.0F, 1.0F, 0.0F);
    s.panWidth = within(s.panWidth, 0.0F, 1.0F, IsolationSettings::kDefaultWidth);
    s.keepBelowHz = within(s.keepBelowHz, 0.0F, IsolationSettings::kMaxHz, 0.0F);
    s.bandLowHz = within(s.bandLowHz, 0.0F, IsolationSettings::kMaxHz, 0.0F);
    s.bandHighHz = within(s.bandHighHz, 0.0F, IsolationSettings::kMaxHz, 0.0F);
    // Checked after clamping, so two edges above kMaxHz meet there and are dropped too. An edge of
    // 0 is unset and leaves the other standing, while 5000 to 300 clears both.
    if (s.bandLowHz > 0.0F && s.bandHighHz > 0.0F && s.bandLowHz >= s.bandHighHz) {
        s.bandLowHz = 0.0F;
        s.bandHighHz = 0.0F;
    }
    return s;
}

}  // namespace

PartIsolation::PartIsolation(std::function<media::QTMovie*()> movie, QObject* parent)
    : QObject(parent), movie_(std::move(movie)) {}

void PartIsolation::apply(IsolationSettings settings) {
    // Bounded before comparing: a NaN never equals itself and would signal a change at every call.
    settings = bounded(settings);
    const bool changed = !(settings == settings_);
    settings_ = settings;
    if (media::QTMovie* movie = movie_()) {
        movie->setIsolation(settings_);
    }
    if (changed) {
        emit settingsChanged(settings_);
    }
}

TrackIsolation PartIsolation::kept(const IsolationSettings& s) {
    // Matched by position, so the order must follow TrackIsolation; two swapped floats would still
    // compile.
    return {static_cast<int>(s.pan),      s.panPosition, s.panWidth,  s.keepBelowHz,
            static_cast<int>(s.channels), s.bandLowHz,   s.bandHighHz};
}

IsolationSettings PartIsolation::fromKept(const TrackIsolation& kept) {
    IsolationSettings s;
    // The clamps below rely on these being the highest enumerators; a later one would be read back
    // as these.
    constexpr int kLastPan = static_cast<int>(IsolationSettings::Pan::kRemove);
    constexpr int kLastChannels = static_cast<int>(IsolationSettings::Channels::kDifference);
    s.pan = static_cast<IsolationSettings::Pan>(std::clamp(kept.pan, 0, kLastPan));
    s.panPosition = kept.panPosition;
    s.panWidth = kept.panWidth;
    s.keepBelowHz = kept.keepBelowHz;
    s.channels =
        static_cast<IsolationSettings::Channels>(std::clamp(kept.channels, 0, kLastChannels));
    s.bandLowHz = kept.bandLowHz;
    s.bandHighHz = kept.bandHighHz;
    return bounded(s);
}

}  // namespace rz
