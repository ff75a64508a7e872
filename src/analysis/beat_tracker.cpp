#include "analysis/beat_tracker.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <dsp/onsets/DetectionFunction.h>
#include <dsp/tempotracking/DownBeat.h>
#include <dsp/tempotracking/TempoTrackV2.h>

namespace rz::analysis {
namespace {

// The onset function's hop, about 11.6 ms (512 samples at 44.1 kHz, as the library is tuned).
constexpr double kStepSeconds = 512.0 / 44100.0;
// DownBeat works on the sound decimated to about 2.7 kHz, by a power of two of at most 64.
constexpr double kDownBeatRate = 2756.25;
// The library's first two onset values come from a window not yet filled: they are left out.
constexpr std::size_t kSkippedValues = 2;
// TempoTrackV2 reads the onset function in windows of 512 values (about 6 s); with less than
// two of them there is no tempo to find, and the library reads past what it has.
constexpr std::size_t kLeastValues = 2 * 512;

// Two phases whose spectral change is within a fifth of each other change about as much.
constexpr double kAboutAsMuch = 0.8;
// Beats a tempo is measured over (two bars of 4/4).
constexpr std::size_t kTempoSpan = 8;

std::size_t decimationFor(int rate) {
    std::size_t factor = 1;
    while (factor < 64 && rate / static_cast<double>(factor * 2) >= kDownBeatRate * 0.75) {
        factor *= 2;
    }
    return factor;
}

double median(std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + static_cast<long>(values.size() / 2),
                     values.end());
    return values[values.size() / 2];
}

}  // namespace

class BeatTracker::Impl {
public:
    explicit Impl(int rate)
        : rate_(rate),
          factor_(decimationFor(rate)),
          // The hop is a whole number of decimated samples, as DownBeat needs.
          step_(factor_ *
                std::max<std::size_t>(1, static_cast<std::size_t>(std::lround(
                                             rate * kStepSeconds / static_cast<double>(factor_))))),
          onsets_(config()),
          decimator_(static_cast<float>(rate), factor_, step_) {
        frame_.resize(2 * step_);
    }

    void push(const float* mono, std::size_t count) {
        pending_.insert(pending_.end(), mono, mono + count);
        std::size_t start = 0;
        while (pending_.size() - start >= frame_.size()) {
            std::copy(pending_.begin() + static_cast<long>(start),
                      pending_.begin() + static_cast<long>(start + frame_.size()), frame_.begin());
            values_.push_back(onsets_.processTimeDomain(frame_.data()));
            decimator_.pushAudioBlock(pending_.data() + start);
            start += step_;
        }
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<long>(start));
    }

    BeatGrid finish();

private:
    DFConfig config() const {
        DFConfig c{};
        c.stepSize = static_cast<unsigned int>(step_);
        c.frameLength = static_cast<unsigned int>(2 * step_);
        c.DFType = DF_COMPLEXSD;
        c.dbRise = 3;  // used by the broadband function only, but required
        c.adaptiveWhitening = false;
        c.whiteningRelaxCoeff = -1;  // the library's own defaults
        c.whiteningFloor = -1;
        return c;
    }
    // The first downbeat for `beatsPerBar`, and how much those downbeats stand out: the score
    // of their phase over the mean score of every phase (1 when they do not stand out).
    struct Bars {
        int firstDownbeat = 0;
        double contrast = 0.0;
    };
    Bars barsOf(int beatsPerBar, const std::vector<double>& beats,
                const std::vector<double>& onsets);
    // How strongly each beat (in hops) comes in: the onset function at it. The full band
    // counts, since a metronome's accent is often pitched above what DownBeat's copy keeps.
    static std::vector<double> strengthAt(const std::vector<double>& beats,
                                          const std::vector<double>& onsets);

    const int rate_;
    const std::size_t factor_;
    const std::size_t step_;
    DetectionFunction onsets_;
    DownBeat decimator_;  // only its decimated copy of the sound is used
    std::vector<double> frame_;
    std::vector<float> pending_;
    std::vector<double> values_;
};

BeatTracker::Impl::Bars BeatTracker::Impl::barsOf(int beatsPerBar, const std::vector<double>& beats,
                                                  const std::vector<double>& onsets) {
    std::size_t length = 0;
    const float* decimated = decimator_.getBufferedAudio(length);
    // A DownBeat of its own for each meter: one keeps the spectral changes of every call.
    DownBeat downBeat(static_cast<float>(rate_), factor_, step_);
    downBeat.setBeatsPerBar(beatsPerBar);
    std::vector<int> unused;
    downBeat.findDownBeats(decimated, length, beats, unused);
    std::vector<double> change;  // the spectral change at beat i + 1
    downBeat.getBeatSD(change);
    Bars bars;
    if (change.size() < static_cast<std::size_t>(2 * beatsPerBar)) {
        return bars;
    }
    const std::vector<double> strength = strengthAt(beats, onsets);
    const auto phases = static_cast<std::size_t>(beatsPerBar);
    std::vector<double> changeAt(phases, 0.0);
    std::vector<double> strengthOf(phases, 0.0);
    std::vector<int> counted(phases, 0);
    for (std::size_t i = 0; i < change.size(); ++i) {
        const std::size_t beat = i + 1;
        changeAt[beat % phases] += change[i];
        strengthOf[beat % phases] += strength[beat];
        ++counted[beat % phases];
    }
    double sum = 0.0;
    for (std::size_t phase = 0; phase < phases; ++phase) {
        changeAt[phase] /= counted[phase];
        strengthOf[phase] /= counted[phase];
        sum += changeAt[phase];
    }
    const double most = *std::max_element(changeAt.begin(), changeAt.end());
    if (most <= 0.0) {
        return bars;
    }
    // The bars change where the chords do, but DownBeat's change is as great where an accent
    // ends as where it starts: of the phases that change about as much as the most, the one
    // that comes in strongest starts the bar.
    std::size_t best = 0;
    for (std::size_t phase = 0; phase < phases; ++phase) {
        if (changeAt[phase] >= kAboutAsMuch * most &&
            (changeAt[best] < kAboutAsMuch * most || strengthOf[phase] > strengthOf[best])) {
            best = phase;
        }
    }
    bars.firstDownbeat = static_cast<int>(best);
    bars.contrast = most / (sum / static_cast<double>(phases));
    return bars;
}

std::vector<double> BeatTracker::Impl::strengthAt(const std::vector<double>& beats,
                                                  const std::vector<double>& onsets) {
    std::vector<double> strength;
    for (const double beat : beats) {
        // The onset function's peak within a hop of the beat (the beats come on its grid).
        const auto at = static_cast<std::size_t>(std::lround(beat));
        const std::size_t first = at > 0 ? at - 1 : 0;
        const std::size_t last = std::min(onsets.size(), at + 2);
        double peak = 0.0;
        for (std::size_t k = first; k < last; ++k) {
            peak = std::max(peak, onsets[k]);
        }
        strength.push_back(peak);
    }
    return strength;
}

BeatGrid BeatTracker::Impl::finish() {
    // Silence at the end holds no beat; the library's beats would run on through it.
    std::size_t heard = values_.size();
    while (heard > 0 && values_[heard - 1] <= 0.0) {
        --heard;
    }
    if (heard < kSkippedValues + kLeastValues) {
        return {};
    }
    const std::vector<double> onsets(values_.begin() + kSkippedValues,
                                     values_.begin() + static_cast<long>(heard));
    // The library writes the beat periods into this vector without sizing it.
    std::vector<double> periods(onsets.size(), 0.0);
    std::vector<double> tempi;
    TempoTrackV2 tracker(static_cast<float>(rate_), step_);
    tracker.calculateBeatPeriod(onsets, periods, tempi);
    std::vector<double> steps;
    tracker.calculateBeats(onsets, periods, steps);
    if (steps.size() < 2) {
        return {};
    }
    BeatGrid grid;
    // The beats come on the hop grid: a click at onset value n's window falls from half a hop
    // before to half a hop after n + 0.5 hops (counted from the first value kept), as click
    // tracks measure it.
    const double hop = static_cast<double>(step_) / rate_;
    for (const double at : steps) {
        grid.beats.push_back((at + kSkippedValues + 0.5) * hop);
    }
    // Each beat is a whole number of hops from the last; spans of several beats average that
    // out, and their median holds the main tempo of a track that changes it.
    const std::size_t span = std::min<std::size_t>(kTempoSpan, grid.beats.size() - 1);
    std::vector<double> spans;
    for (std::size_t i = span; i < grid.beats.size(); ++i) {
        spans.push_back((grid.beats[i] - grid.beats[i - span]) / static_cast<double>(span));
    }
    grid.tempo = 60.0 / median(spans);

    // Three beats a bar only where their downbeats stand out more than four's do.
    const Bars three = barsOf(3, steps, onsets);
    const Bars four = barsOf(4, steps, onsets);
    const bool waltz = three.contrast > four.contrast;
    grid.beatsPerBar = waltz ? 3 : 4;
    grid.firstDownbeat = waltz ? three.firstDownbeat : four.firstDownbeat;
    return grid;
}

BeatTracker::BeatTracker(int sampleRate) : impl_(std::make_unique<Impl>(sampleRate)) {}

BeatTracker::~BeatTracker() = default;

void BeatTracker::push(const float* mono, std::size_t count) {
    impl_->push(mono, count);
}

BeatGrid BeatTracker::finish() {
    return impl_->finish();
}

}  // namespace rz::analysis
