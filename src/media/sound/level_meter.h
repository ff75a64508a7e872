#pragma once

// The meters of what is being heard: fed with each interleaved stereo block handed to the
// device, it measures per channel the average power in dBFS over the last 100 ms (the mean
// square: a full-scale sine reads -3 dBFS), the peak of the last second, and 1..8 frequency-band
// levels on 0..1 (low band first). A reading is published every 10 ms of sound.
//
// Threads: construct on the GUI thread (everything is allocated there). `process` runs on the
// audio thread; `reading` on the GUI thread (one reader); `setBands` and `reset` on any thread.
// Readings come back through a triple buffer and settings go in through atomics: nobody waits.

#include <array>
#include <atomic>
#include <cstdint>

#include "media/common/movie_types.h"
#include "media/common/triple_buffer.h"
#include "media/sound/biquad.h"

namespace rz::media {

class LevelMeter {
public:
    static constexpr int kChannels = QTMeterReading::kChannels;
    static constexpr int kMaxBands = QTMeterReading::kMaxBands;
    static constexpr int kDefaultBands = 4;
    // What silence reads: below anything a 24-bit converter can make (-144 dBFS), so that
    // the floor never hides a real level.
    static constexpr float kFloorDb = -160.0f;
    // Band levels are linear in dB from this (0) up to full scale (1). Music sits between -40
    // and -10 dB a band, which lands in the middle of the scale.
    static constexpr float kBandFloorDb = -60.0f;

    // GUI thread. For sound at `sampleRate` frames a second.
    explicit LevelMeter(double sampleRate);

    // Audio thread; wait-free, no allocation. Measures `frames` interleaved stereo frames.
    void process(const float* interleaved, int frames);

    // GUI thread; wait-free. The newest reading; false (and `reading` untouched) when nothing
    // was measured in the last 300 ms or since the last reset.
    bool reading(QTMeterReading* reading) const;

    // Any thread; wait-free. The number of bands, clamped to 1..kMaxBands. With one band it is
    // the whole sound; with more they are spaced evenly in octaves from 80 Hz to 8 kHz.
    void setBands(int bands);
    int bands() const;
    // Any thread; wait-free. Forget what was measured (a seek, a new track); the audio thread
    // starts afresh at its next block.
    void reset();

private:
    // 10 ms: readings move in steps the eye cannot tell apart from smooth.
    static constexpr int kSegmentsPerSecond = 100;
    static constexpr int kWindowSegments = 10;     // the 100 ms that average power covers
    static constexpr int kPeakHoldSegments = 100;  // a peak is held for a second
    static constexpr int kSegmentCountWrap = 2 * kPeakHoldSegments;  // a multiple of both rings
    static_assert(kSegmentCountWrap % kWindowSegments == 0);
    static constexpr int64_t kStaleAfterNs = 300'000'000;  // three polls of a 100 ms timer
    static constexpr int kStagesPerBand = 2;  // two band-passes in a row: 12 dB an octave skirts

    struct Published {
        QTMeterReading reading;
        int64_t measuredAtNs = 0;  // steady clock
        uint32_t resetSerial = 0;  // of the reset it was measured after
        bool valid = false;
    };
    struct Segment {
        double sum[kChannels] = {};
        double bandSum[kChannels][kMaxBands] = {};
    };
    using BandFilters = std::array<std::array<BiquadCoefficients, kMaxBands>, kMaxBands>;

    void clearMeasurements(int bands);  // audio thread
    void finishSegment();               // audio thread
    bool segmentIsFinite() const;       // audio thread
    void publish();                     // audio thread

    // Set on construction.
    double sampleRate_;
    int segmentFrames_;
    BandFilters bandFilters_;  // [count - 1][band]

    std::atomic<int> bandsRequested_{kDefaultBands};
    std::atomic<uint32_t> resetSerial_{0};
    mutable TripleBuffer<Published> readings_;  // the GUI thread's take() moves its read slot

    // Audio thread's.
    int bands_ = kDefaultBands;
    uint32_t seenResetSerial_ = 0;
    Segment segment_;
    int segmentFill_ = 0;
    float segmentPeak_[kChannels] = {};
    BiquadState bandState_[kChannels][kMaxBands][kStagesPerBand];
    std::array<Segment, kWindowSegments> window_;
    std::array<std::array<float, kChannels>, kPeakHoldSegments> peaks_{};
    int segmentsDone_ = 0;
};

}  // namespace rz::media
