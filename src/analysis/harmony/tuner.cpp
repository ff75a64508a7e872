#include "analysis/harmony/tuner.h"

#include <aubio/aubio.h>

#include <algorithm>
#include <cmath>

#include "analysis/harmony/harmony_names.h"

namespace rz::harmony {
namespace {

// YIN needs two periods of the lowest note in its window: E1 is 24 ms long, so 4096 samples
// at 44.1 kHz (scaled with the rate); a detection every quarter window.
constexpr double kWindowSeconds = 0.093;
constexpr int kHopsPerWindow = 4;
constexpr double kSilenceDb = -60.0;      // quieter than this is not played
constexpr double kYinTolerance = 0.15;    // aubio's own for YIN
constexpr double kLeastConfidence = 0.8;  // below, the sound is not one clear note
constexpr size_t kSteadyDetections = 5;   // a reading is the mean of the last ~0.1 s that agree
constexpr double kAgreeCents = 20.0;

struct PitchDeleter {
    void operator()(aubio_pitch_t* p) const { del_aubio_pitch(p); }
};
struct VectorDeleter {
    void operator()(fvec_t* v) const { del_fvec(v); }
};

}  // namespace

struct Tuner::Aubio {
    std::unique_ptr<aubio_pitch_t, PitchDeleter> pitch;
    std::unique_ptr<fvec_t, VectorDeleter> in;
    std::unique_ptr<fvec_t, VectorDeleter> out;
    uint_t hop = 0;
};

Tuner::Tuner(int sampleRate, double concertA)
    : aubio_(std::make_unique<Aubio>()), concertA_(concertA) {
    uint_t window = 512;
    while (window < uint_t(std::max(1, sampleRate) * kWindowSeconds)) {
        window *= 2;
    }
    aubio_->hop = window / kHopsPerWindow;
    char method[] = "yin";
    char unit[] = "Hz";
    aubio_->pitch.reset(
        new_aubio_pitch(method, window, aubio_->hop, uint_t(std::max(1, sampleRate))));
    if (aubio_->pitch) {
        aubio_pitch_set_unit(aubio_->pitch.get(), unit);
        aubio_pitch_set_silence(aubio_->pitch.get(), smpl_t(kSilenceDb));
        aubio_pitch_set_tolerance(aubio_->pitch.get(), smpl_t(kYinTolerance));
    }
    aubio_->in.reset(new_fvec(aubio_->hop));
    aubio_->out.reset(new_fvec(1));
    pending_.reserve(aubio_->hop);
    recentHz_.reserve(kSteadyDetections + 1);
}

Tuner::~Tuner() = default;

void Tuner::feed(const float* samples, size_t count) {
    if (!aubio_->pitch) {
        return;
    }
    for (size_t i = 0; i < count; ++i) {
        pending_.push_back(samples[i]);
        if (pending_.size() < aubio_->hop) {
            continue;
        }
        std::copy(pending_.begin(), pending_.end(), aubio_->in->data);
        pending_.clear();
        aubio_pitch_do(aubio_->pitch.get(), aubio_->in.get(), aubio_->out.get());
        const double hz = aubio_->out->data[0];
        const bool clear =
            hz > 0.0 && aubio_pitch_get_confidence(aubio_->pitch.get()) >= kLeastConfidence;
        if (recentHz_.size() == kSteadyDetections) {
            recentHz_.erase(recentHz_.begin());
        }
        recentHz_.push_back(clear ? hz : 0.0);
    }
}

std::optional<TunerReading> Tuner::reading() const {
    if (recentHz_.empty() || recentHz_.back() <= 0.0) {
        return std::nullopt;
    }
    // The mean pitch of the recent detections near the newest, so that one octave slip or the
    // attack of the next note does not move the needle.
    const double newest = recentHz_.back();
    double sum = 0.0;
    int agreeing = 0;
    for (double hz : recentHz_) {
        if (hz > 0.0 && std::abs(1200.0 * std::log2(hz / newest)) <= kAgreeCents) {
            sum += 1200.0 * std::log2(hz / concertA_);
            ++agreeing;
        }
    }
    const double centsFromA = sum / agreeing;
    TunerReading r;
    r.hz = concertA_ * std::pow(2.0, centsFromA / 1200.0);
    r.midiNote = 69 + int(std::lround(centsFromA / 100.0));
    r.cents = centsFromA - 100.0 * (r.midiNote - 69);
    r.name = noteName(r.midiNote % 12, Key{}) + std::to_string(r.midiNote / 12 - 1);
    return r;
}

void Tuner::reset() {
    pending_.clear();
    recentHz_.clear();
}

}  // namespace rz::harmony
