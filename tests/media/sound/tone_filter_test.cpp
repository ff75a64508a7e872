#include "media/sound/tone_filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "support/sound_analysis.h"

namespace {

using rz::media::ToneFilter;

constexpr int kRate = 44100;
constexpr int kBlock = 256;  // a device block; the filter must not care where blocks fall

std::vector<float> stereoSine(double hz, double seconds, double amplitude) {
    const size_t frames = size_t(seconds * kRate);
    std::vector<float> out(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        const float s = float(amplitude * std::sin(2 * std::numbers::pi * hz * double(i) / kRate));
        out[2 * i] = s;
        out[2 * i + 1] = s;
    }
    return out;
}

void processInBlocks(ToneFilter& filter, std::vector<float>& interleaved) {
    const int frames = int(interleaved.size() / 2);
    for (int at = 0; at < frames; at += kBlock) {
        filter.process(interleaved.data() + 2 * at, std::min(kBlock, frames - at));
    }
}

// Gain in dB that the filter gives a tone, measured on both channels after it settled.
std::pair<double, double> measuredGainDb(int bass, int treble, double hz) {
    ToneFilter filter(kRate);
    filter.setBassAndTreble(bass, treble);
    std::vector<float> sound = stereoSine(hz, 1.0, 0.1);
    const std::vector<float> dry = sound;
    processInBlocks(filter, sound);
    // Skip the crossfade and the filter's settling (a few ms at 100 Hz); measure 0.5 s.
    const auto settled = rz::test::fromInterleaved(sound, kRate);
    const auto reference = rz::test::fromInterleaved(dry, kRate);
    const size_t from = kRate / 4;
    const size_t count = kRate / 2;
    const double dryDb = rz::test::rmsDb(reference.slice(0, from, count));
    return {rz::test::rmsDb(settled.slice(0, from, count)) - dryDb,
            rz::test::rmsDb(settled.slice(1, from, count)) - dryDb};
}

struct ShelfCase {
    int bass;
    int treble;
    double hz;
    double expectedDb;
    double toleranceDb;
};

// Each shelf at either end of the scale, measured an octave and more past its corner (100 Hz
// for the 250 Hz bass corner, 8 kHz for the 4 kHz treble corner). A slope-1 shelf has not quite
// reached its full 12 dB there (11.6 dB at 100 Hz, 11.35 dB at 8 kHz), hence 1 dB of
// tolerance. The other shelf must leave the tone alone: 0.1 dB two octaves and more away, and
// at 1 kHz, two octaves from both corners, each shelf's skirt takes 0.06 dB.
TEST(ToneFilter, ShelvesAtTheEndsOfTheScale) {
    const ShelfCase cases[] = {
        {256, 128, 100, 12, 1.0},  {0, 128, 100, -12, 1.0},  {128, 256, 8000, 12, 1.0},
        {128, 0, 8000, -12, 1.0},  {256, 128, 8000, 0, 0.1}, {128, 256, 100, 0, 0.1},
        {0, 0, 1000, -0.12, 0.05},
    };
    for (const ShelfCase& c : cases) {
        const auto [left, right] = measuredGainDb(c.bass, c.treble, c.hz);
        EXPECT_NEAR(left, c.expectedDb, c.toleranceDb)
            << "bass " << c.bass << " treble " << c.treble << " at " << c.hz << " Hz";
        EXPECT_NEAR(right, left, 1e-6) << "both channels alike";
    }
}

TEST(ToneFilter, ScaleIsLinearInDecibels) {
    EXPECT_DOUBLE_EQ(ToneFilter::gainDb(128), 0.0);
    EXPECT_DOUBLE_EQ(ToneFilter::gainDb(256), 12.0);
    EXPECT_DOUBLE_EQ(ToneFilter::gainDb(0), -12.0);
    EXPECT_DOUBLE_EQ(ToneFilter::gainDb(192), 6.0);
    EXPECT_DOUBLE_EQ(ToneFilter::gainDb(400), 12.0);  // clamped to the scale
    EXPECT_DOUBLE_EQ(ToneFilter::gainDb(-5), -12.0);
}

TEST(ToneFilter, FlatPassesTheSoundBitForBit) {
    ToneFilter filter(kRate);
    std::vector<float> sound = stereoSine(440, 0.2, 0.7);
    sound[1001] = 0.9f;  // something no filter would leave alone
    const std::vector<float> dry = sound;
    processInBlocks(filter, sound);
    EXPECT_EQ(std::memcmp(sound.data(), dry.data(), sound.size() * sizeof(float)), 0);

    // Back to flat after a boost: once the crossfade is over, bit for bit again.
    filter.setBassAndTreble(256, 0);
    processInBlocks(filter, sound);
    filter.setBassAndTreble(128, 128);
    std::vector<float> again = dry;
    processInBlocks(filter, again);
    const size_t afterCrossfade = 2 * ToneFilter::kCrossfadeFrames;
    EXPECT_EQ(std::memcmp(again.data() + afterCrossfade, dry.data() + afterCrossfade,
                          (again.size() - afterCrossfade) * sizeof(float)),
              0);
}

// Moving from one end of the scale to the other while a loud bass tone plays: no sample may
// jump further than the tone itself moves between samples (the boosted tone's own largest step
// is the yardstick; a switch of coefficients without the crossfade jumps several times that).
TEST(ToneFilter, ChangesDoNotClick) {
    ToneFilter filter(kRate);
    filter.setBassAndTreble(0, 0);
    std::vector<float> sound = stereoSine(100, 2.0, 0.2);
    const int frames = int(sound.size() / 2);
    const int toggleEvery = kRate / 10;  // ten changes a second, as a dragged slider makes
    bool high = false;
    for (int at = 0; at < frames; at += kBlock) {
        if (at % toggleEvery < kBlock) {
            high = !high;
            filter.setBassAndTreble(high ? 256 : 0, high ? 256 : 0);
        }
        filter.process(sound.data() + 2 * at, std::min(kBlock, frames - at));
    }
    const auto out = rz::test::fromInterleaved(sound, kRate);
    const double boostedStep = 2 * std::numbers::pi * 100 / kRate * 0.2 * std::pow(10, 12 / 20.);
    const auto step = rz::test::largestStep(out.left);
    EXPECT_LT(step.largest, 1.1 * boostedStep) << "at frame " << step.at;
}

TEST(ToneFilter, SampleRateMovesTheCorners) {
    // At 96 kHz a 100 Hz tone must still get the bass shelf's gain.
    ToneFilter filter(kRate);
    filter.setSampleRate(96000);
    filter.setBassAndTreble(256, 128);
    std::vector<float> sound(96000 * 2);
    for (size_t i = 0; i < sound.size() / 2; ++i) {
        sound[2 * i] = sound[2 * i + 1] =
            float(0.1 * std::sin(2 * std::numbers::pi * 100 * double(i) / 96000));
    }
    const double dryDb = rz::test::rmsDb(sound.data() + 48000, 48000);
    processInBlocks(filter, sound);
    EXPECT_NEAR(rz::test::rmsDb(sound.data() + 48000, 48000) - dryDb, 12, 1.0);
}

// A sample that is not finite, should one get past the decoder, is lost with its own block:
// the history it leaves would otherwise make every later output NaN.
TEST(ToneFilter, ANonFiniteSampleIsForgottenAfterItsBlock) {
    for (const float bad : {std::nanf(""), INFINITY}) {
        SCOPED_TRACE(bad);
        ToneFilter filter(kRate);
        filter.setBassAndTreble(200, 60);
        std::vector<float> sound = stereoSine(440, 0.5, 0.25);
        sound[2 * 1000] = bad;
        processInBlocks(filter, sound);
        const size_t nextBlock = 2 * ((1000 / kBlock) + 1) * kBlock;
        EXPECT_TRUE(std::all_of(sound.begin() + long(nextBlock), sound.end(),
                                [](float s) { return std::isfinite(s); }));
        const std::vector<float> late(sound.end() - kRate / 10 * 2, sound.end());
        EXPECT_GT(rz::test::rmsDb(late), -20.0) << "the tone goes on";
    }
}

}  // namespace
