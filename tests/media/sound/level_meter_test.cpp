#include "media/sound/level_meter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>
#include <thread>
#include <vector>

using rz::media::QTMeterReading;

namespace {

using rz::media::LevelMeter;

constexpr int kRate = 48000;
constexpr int kBlock = 512;

// Feeds `seconds` of a stereo sine (each channel its own amplitude) in device-sized blocks.
void feedSine(LevelMeter& meter, double hz, double seconds, double left, double right) {
    const int frames = int(seconds * kRate);
    std::vector<float> block(2 * kBlock);
    for (int at = 0; at < frames; at += kBlock) {
        const int n = std::min(kBlock, frames - at);
        for (int i = 0; i < n; ++i) {
            const double s = std::sin(2 * std::numbers::pi * hz * double(at + i) / kRate);
            block[2 * i] = float(left * s);
            block[2 * i + 1] = float(right * s);
        }
        meter.process(block.data(), n);
    }
}

// A sample that is not finite reads as nothing for the window it is in, then the meter measures
// again; before, its sums and band filters stayed NaN and the bands read 0 from then on.
TEST(LevelMeter, ANonFiniteSampleIsForgottenAfterItsWindow) {
    for (const float bad : {std::nanf(""), INFINITY}) {
        SCOPED_TRACE(bad);
        LevelMeter meter(kRate);
        feedSine(meter, 1000, 0.2, 1.0, 1.0);
        std::vector<float> poisoned(2 * kBlock, 0.5f);
        poisoned[0] = bad;
        meter.process(poisoned.data(), kBlock);
        feedSine(meter, 1000, 0.5, 1.0, 1.0);
        QTMeterReading reading;
        ASSERT_TRUE(meter.reading(&reading));
        EXPECT_NEAR(reading.averagePowerDb[0], -3.01, 0.1);
        EXPECT_NEAR(reading.peakHoldDb[0], 0.0, 0.01);
        EXPECT_GT(reading.bandLevels[0][2], 0.5f) << "1 kHz is in the third of four bands";
    }
}

TEST(LevelMeter, AveragePowerOfSinesAndSilence) {
    LevelMeter meter(kRate);
    QTMeterReading reading;
    EXPECT_FALSE(meter.reading(&reading)) << "nothing measured yet";

    // Full scale left, half scale right: -3.01 and -9.03 dBFS; the window holds whole 10 ms
    // segments of a 1 kHz tone (whole periods), so 0.1 dB is generous.
    feedSine(meter, 1000, 0.5, 1.0, 0.5);
    ASSERT_TRUE(meter.reading(&reading));
    EXPECT_NEAR(reading.averagePowerDb[0], -3.01, 0.1);
    EXPECT_NEAR(reading.averagePowerDb[1], -9.03, 0.1);
    EXPECT_NEAR(reading.peakHoldDb[0], 0.0, 0.01);
    EXPECT_EQ(reading.channels, 2);
    EXPECT_EQ(reading.bands, 4);

    // 150 ms of silence: the 100 ms window holds none of the tone any more, but the peak of the
    // last second is still held.
    feedSine(meter, 1000, 0.15, 0.0, 0.0);
    ASSERT_TRUE(meter.reading(&reading));
    EXPECT_EQ(reading.averagePowerDb[0], LevelMeter::kFloorDb);
    EXPECT_EQ(reading.averagePowerDb[1], LevelMeter::kFloorDb);
    EXPECT_NEAR(reading.peakHoldDb[0], 0.0, 0.01);
    for (int b = 0; b < reading.bands; ++b) {
        EXPECT_EQ(reading.bandLevels[0][b], 0.0f);
    }
    // A second later the peak has gone too.
    feedSine(meter, 1000, 1.0, 0.0, 0.0);
    ASSERT_TRUE(meter.reading(&reading));
    EXPECT_EQ(reading.peakHoldDb[0], LevelMeter::kFloorDb);
}

TEST(LevelMeter, ResetForgetsAndStaleReadingsFail) {
    LevelMeter meter(kRate);
    QTMeterReading reading;
    feedSine(meter, 440, 0.2, 0.5, 0.5);
    ASSERT_TRUE(meter.reading(&reading));
    meter.reset();
    EXPECT_FALSE(meter.reading(&reading)) << "a reset hides what came before it at once";
    feedSine(meter, 440, 0.05, 0.1, 0.1);
    ASSERT_TRUE(meter.reading(&reading));
    EXPECT_NEAR(reading.averagePowerDb[0], -23.0, 0.2) << "only what came after the reset";
    EXPECT_EQ(reading.peakHoldDb[0], reading.peakHoldDb[1]);
    EXPECT_NEAR(reading.peakHoldDb[0], -20.0, 0.1);

    // Nothing fed for longer than three polls of the meter timer: the sound has stopped. Real
    // time is what is tested here (the test runs alone: a reading above could go stale only if
    // the test itself were held up for 300 ms).
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_FALSE(meter.reading(&reading));
}

// Which band is loudest for a tone, for each band count: the band whose centre is nearest the
// tone in octaves, and the loudest band must stand clear of its neighbours.
TEST(LevelMeter, BandLevelsFollowTheFrequency) {
    struct Case {
        int bands;
        double hz;
        int loudest;
    };
    const Case cases[] = {
        {4, 80, 0}, {4, 370, 1},  {4, 1700, 2}, {4, 8000, 3},
        {8, 80, 0}, {8, 8000, 7}, {2, 100, 0},  {2, 6000, 1},
    };
    for (const Case& c : cases) {
        LevelMeter meter(kRate);
        meter.setBands(c.bands);
        feedSine(meter, c.hz, 0.3, 0.25, 0.25);
        QTMeterReading reading;
        ASSERT_TRUE(meter.reading(&reading));
        ASSERT_EQ(reading.bands, c.bands);
        const auto& levels = reading.bandLevels[0];
        const int loudest =
            int(std::max_element(levels.begin(), levels.begin() + c.bands) - levels.begin());
        EXPECT_EQ(loudest, c.loudest) << c.hz << " Hz in " << c.bands << " bands";
        for (int b = 0; b < c.bands; ++b) {
            if (b != loudest) {
                // 6 dB of the 60 dB scale: what a neighbour a band away lets through is
                // at least that much lower with two-stage band-passes.
                EXPECT_LT(levels[b], levels[loudest] - 0.1f) << "band " << b << " at " << c.hz;
            }
        }
        // A -15 dBFS tone at a band's centre reads in the middle of the scale, where music
        // belongs (-3 dB for a sine's mean square, so (-18 + 60) / 60 = 0.7).
        EXPECT_NEAR(levels[loudest], 0.7, 0.05);
        EXPECT_EQ(reading.bandLevels[1][loudest], levels[loudest]) << "channels alike";
    }
}

TEST(LevelMeter, OneBandIsTheWholeSoundAndCountsAreClamped) {
    LevelMeter meter(kRate);
    meter.setBands(1);
    feedSine(meter, 50, 0.3, 1.0, 1.0);
    QTMeterReading reading;
    ASSERT_TRUE(meter.reading(&reading));
    EXPECT_EQ(reading.bands, 1);
    EXPECT_NEAR(reading.bandLevels[0][0], (-3.01 + 60) / 60, 0.01);
    meter.setBands(0);
    EXPECT_EQ(meter.bands(), 1);
    meter.setBands(99);
    EXPECT_EQ(meter.bands(), 8);
}

}  // namespace
