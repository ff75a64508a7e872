/*
 * Turns the latest stretch of mono sound into levels on a scale of MIDI keys. The constructor
 * sizes the window, makes the FFTW buffers and plan, and fixes the range of bins that covers the
 * keys. Each analyse call windows and transforms the samples and rewrites the curve in place, one
 * point per bin, while a second curve of the same layout holds recent peaks and lets them fall.
 */
#include "noteview/note_spectrum.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace rz::noteview {
namespace {

// 16384 samples at 44.1 kHz: a key's width is 1.8 bins at E1 and the peaks of two notes a
// semitone apart part from A2 up; longer would lag behind the music.
constexpr double kWindowSeconds = 0.37;
constexpr size_t kPadding = 2;        // the transform twice the window: points half a bin apart
constexpr double kHoldSeconds = 1.0;  // a peak stays this long
constexpr double kFallDbPerSecond = 20.0;  // then falls this fast

struct PlanDeleter {
    void operator()(fftwf_plan_s* plan) const { fftwf_destroy_plan(plan); }
};
struct FftwDeleter {
    void operator()(void* data) const { fftwf_free(data); }
};

double keyOfHz(double hz) {
    return 69.0 + 12.0 * std::log2(hz / 440.0);
}

}  // namespace

// The plan refers to both buffers, so it is declared last: members are destroyed in reverse order,
// and the plan goes before its memory.
struct NoteSpectrum::Fft {
    std::unique_ptr<float, FftwDeleter> in;
    std::unique_ptr<fftwf_complex, FftwDeleter> out;
    std::unique_ptr<fftwf_plan_s, PlanDeleter> plan;
};

NoteSpectrum::NoteSpectrum(int sampleRate)
    : fft_(std::make_unique<Fft>()), sampleRate_(sampleRate) {
    window_ = 1024;
    // At 44100 Hz the target is 16317 samples, so the doubling stops at 16384.
    while (window_ < size_t(std::max(1, sampleRate) * kWindowSeconds)) {
        window_ *= 2;
    }
    const size_t n = window_ * kPadding;
    fft_->in.reset(fftwf_alloc_real(n));
    fft_->out.reset(fftwf_alloc_complex(n / 2 + 1));
    fft_->plan.reset(fftwf_plan_dft_r2c_1d(int(n), fft_->in.get(), fft_->out.get(), FFTW_ESTIMATE));
    // analyse writes only the first window_ floats, so these zeros remain the padding of every
    // later transform.
    std::fill_n(fft_->in.get(), n, 0.0f);
    hann_.resize(window_);
    for (size_t i = 0; i < window_; ++i) {
        hann_[i] =
            float(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * double(i) / double(window_)));
    }
    const double binHz = double(std::max(1, sampleRate)) / double(n);
    const auto binOf = [binHz](int key) {
        return 440.0 * std::pow(2.0, (key - 69) / 12.0) / binHz;
    };
    // Half a semitone is added at both ends: bins 29 to 1009 at 44100 Hz. The limits 1 and n / 2 -
    // 1 leave each bin two neighbours for the peak test in analyse.
    firstBin_ =
        std::max<size_t>(1, size_t(std::floor(binOf(kLowestKey) * std::pow(2.0, -1.0 / 24))));
    lastBin_ = std::min(n / 2 - 1, size_t(std::ceil(binOf(kHighestKey) * std::pow(2.0, 1.0 / 24))));
    power_.resize(n / 2 + 1);
    curve_.resize(lastBin_ - firstBin_ + 1);
    held_.resize(curve_.size());
    heldFor_.assign(curve_.size(), 0.0);
    for (size_t b = firstBin_; b <= lastBin_; ++b) {
        const SpectrumPoint silent{keyOfHz(double(b) * binHz), kFloorDb};
        curve_[b - firstBin_] = silent;
        held_[b - firstBin_] = silent;
    }
}

NoteSpectrum::~NoteSpectrum() = default;

void NoteSpectrum::analyse(const float* samples, size_t count, double elapsedSeconds) {
    const size_t used = std::min(count, window_);
    const size_t silentLead = window_ - used;
    float* in = fft_->in.get();
    std::fill_n(in, silentLead, 0.0f);
    for (size_t i = 0; i < used; ++i) {
        in[silentLead + i] = samples[count - used + i] * hann_[silentLead + i];
    }
    fftwf_execute(fft_->plan.get());
    const fftwf_complex* out = fft_->out.get();
    for (size_t b = firstBin_ - 1; b <= lastBin_ + 1; ++b) {
        power_[b] = out[b][0] * out[b][0] + out[b][1] * out[b][1];
    }
    // A full-scale sine peaks at window / 4 through the Hann window.
    const double fullScale = double(window_) * double(window_) / 16.0;
    const double binHz = double(sampleRate_) / double(window_ * kPadding);
    const auto db = [fullScale](double p) {
        // The 1e-30 keeps the logarithm finite when the power is zero; the floor then applies.
        return std::max(double(kFloorDb), 10.0 * std::log10(p / fullScale + 1e-30));
    };
    for (size_t b = firstBin_; b <= lastBin_; ++b) {
        const float p = power_[b];
        double shift = 0.0;
        double level = db(p);
        // Of two equal top bins only the left one passes, and its shift comes out as 0.5, midway
        // between them.
        if (p > power_[b - 1] && p >= power_[b + 1] && p > 0.0f) {
            // A parabola through the log powers of a peak and its neighbours finds its centre.
            const double l = std::log(power_[b - 1] + 1e-30), c = std::log(p),
                         r = std::log(power_[b + 1] + 1e-30);
            const double bend = l - 2 * c + r;
            if (bend < 0.0) {
                shift = std::clamp(0.5 * (l - r) / bend, -0.5, 0.5);
                level = db(std::exp(c - 0.25 * (l - r) * shift));
            }
        }
        SpectrumPoint& point = curve_[b - firstBin_];
        point = {keyOfHz((double(b) + shift) * binHz), float(level)};
        SpectrumPoint& hold = held_[b - firstBin_];
        heldFor_[b - firstBin_] += elapsedSeconds;
        // Only time past the hold counts: 0.98 s held plus a step of 0.05 s is 0.03 s over, a fall
        // of 0.6 dB.
        const double over = heldFor_[b - firstBin_] - kHoldSeconds;
        if (over > 0.0) {
            hold.level = float(std::max(
                double(kFloorDb), hold.level - kFallDbPerSecond * std::min(over, elapsedSeconds)));
        }
        // Tested after the fall, so a held level never ends a call below the curve; the peak's key
        // is taken along with its level.
        if (point.level >= hold.level) {
            hold = point;
            heldFor_[b - firstBin_] = 0.0;
        }
    }
}

// A key with no point in reach gives kFloorDb.
float NoteSpectrum::keyLevel(int midiNote) const {
    float loudest = kFloorDb;
    for (const SpectrumPoint& p : curve_) {
        if (std::abs(p.key - midiNote) <= 0.5) {
            loudest = std::max(loudest, p.level);
        }
    }
    return loudest;
}

}  // namespace rz::noteview
