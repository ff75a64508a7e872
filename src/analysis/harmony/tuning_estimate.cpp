/*
 * Estimates the tuning by cutting the sound into windows, taking the power spectrum of each and
 * measuring how far its peaks lie from the nearest tempered note. The weighted offsets of all
 * windows are pooled, and only then is their most common value found and refined. Offsets live on
 * a circle of 100 cents, where -50 and +50 are the same place, so both the search and the
 * averaging wrap round.
 */
#include "analysis/harmony/tuning_estimate.h"

#include <fftw3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <memory>
#include <numbers>

namespace rz::harmony {
namespace {

constexpr double kWindowSeconds = 0.37;  // 16384 samples at 44.1 kHz: bins of 2.7 Hz
constexpr double kLowestHz = 100.0;      // below, a bin is wider than half a semitone
constexpr double kHighestHz = 5000.0;    // above, mostly noise and cymbals
constexpr double kPeakFloor = 1e-3;      // a peak 60 dB under the window's loudest is noise
constexpr int kSmoothCents = 3;          // the histogram's mode is found on a ±3 cent window
constexpr double kAroundMode = 15.0;     // offsets this close to the mode refine it

struct FftwPlanDeleter {
    void operator()(fftwf_plan_s* plan) const { fftwf_destroy_plan(plan); }
};
struct FftwDeleter {
    void operator()(void* data) const { fftwf_free(data); }
};

// Offsets of the peaks, with their weights.
struct Offsets {
    std::vector<double> cents;
    std::vector<double> weight;
};

void gatherPeaks(const float* power, size_t bins, double binHz, Offsets& out) {
    const float loudest = *std::max_element(power, power + bins);
    if (loudest <= 0.0f) {
        return;
    }
    // These bounds keep b - 2 and b + 2 inside the spectrum for the comparisons below.
    const size_t low = std::max<size_t>(2, size_t(kLowestHz / binHz));
    const size_t high = std::min(bins - 2, size_t(kHighestHz / binHz));
    for (size_t b = low; b < high; ++b) {
        const float p = power[b];
        // Strict on the left but not on the right, so two equal neighbouring bins give one peak,
        // the left one.
        if (p < loudest * kPeakFloor || p <= power[b - 1] || p < power[b + 1] ||
            p <= power[b - 2] || p < power[b + 2]) {
            continue;
        }
        // A parabola through the log powers of the peak and its neighbours finds its centre.
        const double l = std::log(power[b - 1]), c = std::log(p), r = std::log(power[b + 1]);
        // The shift is in bins, towards the louder neighbour: logs of 0, 2 and 1 give 0.5 * -1 /
        // -3, about +0.17.
        const double shift = 0.5 * (l - r) / (l - 2 * c + r);
        const double hz = (double(b) + shift) * binHz;
        const double cents = 1200.0 * std::log2(hz / 440.0);
        // 470 cents above A is nearest to 500, so it is kept as -30.
        out.cents.push_back(cents - 100.0 * std::round(cents / 100.0));
        // The root of the power is the amplitude, which keeps a few very loud peaks from
        // outweighing the others as strongly as power would.
        out.weight.push_back(std::sqrt(p));
    }
}

double wrapCents(double c) {
    return c - 100.0 * std::round(c / 100.0);
}

std::optional<double> modeOf(const Offsets& offsets) {
    if (offsets.cents.empty()) {
        return std::nullopt;
    }
    std::array<double, 100> histogram{};
    for (size_t i = 0; i < offsets.cents.size(); ++i) {
        // An offset of exactly +50 would land in bin 100; the remainder puts it in bin 0 with -50.
        histogram[size_t(int(std::floor(offsets.cents[i] + 50.0)) % 100)] += offsets.weight[i];
    }
    int bestBin = 0;
    double best = -1.0;
    for (int bin = 0; bin < 100; ++bin) {
        double around = 0.0;
        for (int d = -kSmoothCents; d <= kSmoothCents; ++d) {
            // Wrapping the index keeps a cluster around ±50 whole: bin 0 also adds up bins 97 to
            // 99.
            around += histogram[size_t((bin + d + 100) % 100)];
        }
        if (around > best) {
            best = around;
            bestBin = bin;
        }
    }
    // The middle of the one-cent bin: bin 67 holds 17 to 18 cents and gives 17.5.
    const double mode = bestBin - 50.0 + 0.5;
    double sum = 0.0, weights = 0.0;
    for (size_t i = 0; i < offsets.cents.size(); ++i) {
        // Distance the short way round: an offset of -48 is 2.5 above a mode of 49.5, not 97.5
        // below it.
        const double d = wrapCents(offsets.cents[i] - mode);
        if (std::abs(d) <= kAroundMode) {
            sum += d * offsets.weight[i];
            weights += offsets.weight[i];
        }
    }
    return wrapCents(mode + (weights > 0.0 ? sum / weights : 0.0));
}

}  // namespace

std::optional<double> estimateTuningCents(const std::vector<float>& mono, int sampleRate) {
    if (sampleRate <= 0) {
        return std::nullopt;
    }
    // Doubling keeps the length a power of two and at least the wanted time: 48 kHz asks for 17760
    // samples and gets 32768.
    size_t n = 1024;
    while (n < size_t(sampleRate * kWindowSeconds)) {
        n *= 2;
    }
    if (mono.size() < n) {
        return std::nullopt;
    }
    const size_t bins = n / 2 + 1;
    std::unique_ptr<float, FftwDeleter> in(fftwf_alloc_real(n));
    std::unique_ptr<fftwf_complex, FftwDeleter> out(fftwf_alloc_complex(bins));
    // Declared after the buffers it points into, so it is destroyed before them; the one plan
    // serves every window.
    std::unique_ptr<fftwf_plan_s, FftwPlanDeleter> plan(
        fftwf_plan_dft_r2c_1d(int(n), in.get(), out.get(), FFTW_ESTIMATE));
    std::vector<float> window(n), power(bins);
    for (size_t i = 0; i < n; ++i) {
        // A Hann window fades both ends to limit leakage, whose side lobes could otherwise pass
        // for peaks.
        window[i] = float(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * double(i) / double(n)));
    }
    Offsets offsets;
    // Windows do not overlap, and a tail shorter than n is left out.
    for (size_t start = 0; start + n <= mono.size(); start += n) {
        for (size_t i = 0; i < n; ++i) {
            in.get()[i] = mono[start + i] * window[i];
        }
        fftwf_execute(plan.get());
        for (size_t b = 0; b < bins; ++b) {
            const float re = out.get()[b][0], im = out.get()[b][1];
            power[b] = re * re + im * im;
        }
        gatherPeaks(power.data(), bins, double(sampleRate) / double(n), offsets);
    }
    return modeOf(offsets);
}

}  // namespace rz::harmony
