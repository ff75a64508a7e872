#include "media/sound/level_meter.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace rz::media {

namespace {

constexpr double kLowestBandHz = 80.0;     // the fundamental of a bass guitar's low E is 41 Hz,
constexpr double kHighestBandHz = 8000.0;  // its body lies above 80 Hz; 8 kHz is the air above
                                           // the voices

int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

float powerDb(double meanSquare) {
    // Below 1e-16 (-160 dB) is the floor itself.
    return meanSquare > 1e-16 ? float(10.0 * std::log10(meanSquare)) : LevelMeter::kFloorDb;
}

}  // namespace

LevelMeter::LevelMeter(double sampleRate)
    : sampleRate_(sampleRate),
      segmentFrames_(std::max(1, int(std::lround(sampleRate / kSegmentsPerSecond)))) {
    // A slow sample rate moves the top band below its Nyquist frequency.
    const double highest = std::min(kHighestBandHz, sampleRate_ * 0.35);
    for (int count = 2; count <= kMaxBands; ++count) {
        const double octaves = std::log2(highest / kLowestBandHz) / (count - 1);
        for (int band = 0; band < count; ++band) {
            const double centre = kLowestBandHz * std::pow(2.0, octaves * band);
            bandFilters_[count - 1][band] =
                BiquadCoefficients::bandPass(sampleRate_, centre, octaves);
        }
    }
    // One band is the whole sound: bandFilters_[0][0] stays the identity.
    clearMeasurements(kDefaultBands);
}

void LevelMeter::setBands(int bands) {
    bandsRequested_.store(std::clamp(bands, 1, kMaxBands), std::memory_order_relaxed);
}

int LevelMeter::bands() const {
    return bandsRequested_.load(std::memory_order_relaxed);
}

void LevelMeter::reset() {
    resetSerial_.fetch_add(1, std::memory_order_relaxed);
}

void LevelMeter::clearMeasurements(int bands) {
    bands_ = bands;
    segment_ = {};
    segmentFill_ = 0;
    std::fill(std::begin(segmentPeak_), std::end(segmentPeak_), 0.0f);
    for (auto& channel : bandState_) {
        for (auto& band : channel) {
            for (BiquadState& stage : band) {
                stage = {};
            }
        }
    }
    window_.fill({});
    peaks_ = {};
    segmentsDone_ = 0;
}

void LevelMeter::process(const float* interleaved, int frames) {
    const uint32_t resetSerial = resetSerial_.load(std::memory_order_relaxed);
    const int bands = bandsRequested_.load(std::memory_order_relaxed);
    if (resetSerial != seenResetSerial_ || bands != bands_) {
        seenResetSerial_ = resetSerial;
        clearMeasurements(bands);
    }
    const auto& filters = bandFilters_[bands_ - 1];
    for (int i = 0; i < frames; ++i) {
        for (int c = 0; c < kChannels; ++c) {
            const double x = interleaved[i * kChannels + c];
            segment_.sum[c] += x * x;
            segmentPeak_[c] = std::max(segmentPeak_[c], float(std::fabs(x)));
            for (int b = 0; b < bands_; ++b) {
                double y = x;
                for (BiquadState& stage : bandState_[c][b]) {
                    y = stage.run(filters[b], y);
                }
                segment_.bandSum[c][b] += y * y;
            }
        }
        if (++segmentFill_ == segmentFrames_) {
            finishSegment();
        }
    }
}

void LevelMeter::finishSegment() {
    if (!segmentIsFinite()) {
        // One sum that is not finite would read as nothing for the whole window and its filters
        // would never recover: the meter starts again, as after a seek.
        clearMeasurements(bands_);
        return;
    }
    window_[segmentsDone_ % kWindowSegments] = segment_;
    for (int c = 0; c < kChannels; ++c) {
        peaks_[segmentsDone_ % kPeakHoldSegments][c] = segmentPeak_[c];
        segmentPeak_[c] = 0.0f;
        for (auto& band : bandState_[c]) {
            for (BiquadState& stage : band) {
                stage.flushDenormals();
            }
        }
    }
    // Counted up to a whole number of both rings' turns, then round again.
    segmentsDone_ = segmentsDone_ + 1 == kSegmentCountWrap ? kPeakHoldSegments : segmentsDone_ + 1;
    segment_ = {};
    segmentFill_ = 0;
    publish();
}

bool LevelMeter::segmentIsFinite() const {
    double total = 0.0;  // a single NaN or infinity makes the sum so
    for (int c = 0; c < kChannels; ++c) {
        total += segment_.sum[c];
        for (int b = 0; b < bands_; ++b) {
            total += segment_.bandSum[c][b];
            for (const BiquadState& stage : bandState_[c][b]) {
                total += stage.y1 + stage.y2;
            }
        }
    }
    return std::isfinite(total);
}

void LevelMeter::publish() {
    // Until the window has filled, the average is over the segments there are.
    const int windowSegments = std::min(segmentsDone_, kWindowSegments);
    const int peakSegments = std::min(segmentsDone_, kPeakHoldSegments);
    const double frames = double(windowSegments) * segmentFrames_;
    Published& out = readings_.write();
    out.reading = {};
    out.reading.bands = bands_;
    for (int c = 0; c < kChannels; ++c) {
        double sum = 0.0;
        double bandSum[kMaxBands] = {};
        for (int s = 0; s < windowSegments; ++s) {
            sum += window_[s].sum[c];
            for (int b = 0; b < bands_; ++b) {
                bandSum[b] += window_[s].bandSum[c][b];
            }
        }
        float peak = 0.0f;
        for (int s = 0; s < peakSegments; ++s) {
            peak = std::max(peak, peaks_[s][c]);
        }
        out.reading.averagePowerDb[c] = powerDb(sum / frames);
        // The peak of a sample, as the power of a square wave of that height.
        out.reading.peakHoldDb[c] = powerDb(double(peak) * peak);
        for (int b = 0; b < bands_; ++b) {
            const float db = powerDb(bandSum[b] / frames);
            out.reading.bandLevels[c][b] =
                std::clamp((db - kBandFloorDb) / -kBandFloorDb, 0.0f, 1.0f);
        }
    }
    out.measuredAtNs = nowNs();
    out.resetSerial = seenResetSerial_;
    out.valid = true;
    readings_.publish();
}

bool LevelMeter::reading(QTMeterReading* reading) const {
    readings_.take();
    const Published& newest = readings_.current();
    if (!newest.valid || newest.resetSerial != resetSerial_.load(std::memory_order_relaxed) ||
        nowNs() - newest.measuredAtNs > kStaleAfterNs) {
        return false;
    }
    *reading = newest.reading;
    return true;
}

}  // namespace rz::media
