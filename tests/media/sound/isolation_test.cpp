// The isolation's processing on sound made here, block by block as the audio thread gives it:
// what the pan isolation takes away and leaves, the channel choice, the band filters' response,
// its delay, and that no switch clicks.

#include "media/sound/isolation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "support/sound_analysis.h"

namespace {

using rz::media::Isolation;
using rz::media::IsolationSettings;
using rz::media::PanIsolator;
using Pan = IsolationSettings::Pan;
using Channels = IsolationSettings::Channels;

constexpr int kRate = 44100;
constexpr int kBlock = 441;  // a block that divides neither the transform's size nor its hop

// A tone with its own level on each channel.
struct Tone {
    double hz;
    double left;
    double right;
};

std::vector<float> mix(const std::vector<Tone>& tones, double seconds) {
    const size_t frames = size_t(seconds * kRate);
    std::vector<float> out(2 * frames);
    for (const Tone& t : tones) {
        for (size_t i = 0; i < frames; ++i) {
            const double s = std::sin(2 * std::numbers::pi * t.hz * double(i) / kRate);
            out[2 * i] += float(t.left * s);
            out[2 * i + 1] += float(t.right * s);
        }
    }
    return out;
}

// Levels of a constant-power pan at `place` (-1 left .. 1 right), as a mixing desk sets them.
Tone panned(double hz, double place, double level = 0.3) {
    const double angle = (place + 1) * std::numbers::pi / 4;
    return {hz, level * std::cos(angle), level * std::sin(angle)};
}

void run(Isolation& isolation, std::vector<float>& sound) {
    const int frames = int(sound.size() / 2);
    for (int at = 0; at < frames; at += kBlock) {
        isolation.process(sound.data() + 2 * at, std::min(kBlock, frames - at));
    }
}

std::vector<float> processed(const IsolationSettings& settings, std::vector<float> sound) {
    Isolation isolation(kRate);
    isolation.setSettings(settings);
    run(isolation, sound);
    return sound;
}

// Level in dB of a channel over the last half of `sound` (clear of the switch-on and of the
// transform's filling), against the same of `reference`.
double gainDb(const std::vector<float>& sound, const std::vector<float>& reference, int channel) {
    const auto out = rz::test::fromInterleaved(sound, kRate);
    const auto in = rz::test::fromInterleaved(reference, kRate);
    const size_t from = out.frames() / 2;
    const size_t count = out.frames() - from;
    return rz::test::rmsDb(out.slice(channel, from, count)) -
           rz::test::rmsDb(in.slice(channel, from, count));
}

IsolationSettings panSettings(Pan mode, float place, float keepBelowHz = 0) {
    IsolationSettings s;
    s.pan = mode;
    s.panPosition = place;
    s.keepBelowHz = keepBelowHz;
    return s;
}

TEST(IsolationTest, OffPassesTheSoundBitForBitWithNoDelay) {
    const std::vector<float> dry = mix({panned(440, -0.4), panned(97, 0.3)}, 0.5);
    Isolation isolation(kRate);
    std::vector<float> sound = dry;
    run(isolation, sound);
    EXPECT_EQ(sound, dry);
    EXPECT_EQ(isolation.latencyFrames(), 0);
}

// The pan isolation alone, one tone at a time: the centre is one place among others, and what
// is away from the place asked for keeps its level.
TEST(IsolationTest, TakesAwayOrKeepsWhatIsPannedAtThePlaceAsked) {
    struct Case {
        const char* what;
        double place;  // of the tone
        Pan mode;
        float asked;
        bool heard;
    };
    const Case cases[] = {
        {"the exact centre, removed", 0.0, Pan::kRemove, 0.0F, false},
        {"hard left, with the centre removed", -1.0, Pan::kRemove, 0.0F, true},
        {"part-left, with the centre removed", -0.45, Pan::kRemove, 0.0F, true},
        {"part-right, with the centre removed", 0.5, Pan::kRemove, 0.0F, true},
        {"hard left, removed", -1.0, Pan::kRemove, -1.0F, false},
        {"part-left, removed", -0.45, Pan::kRemove, -0.45F, false},
        {"part-left, kept", -0.45, Pan::kKeep, -0.45F, true},
        {"the centre, with part-left kept", 0.0, Pan::kKeep, -0.45F, false},
    };
    for (const Case& c : cases) {
        const Tone tone = panned(440, c.place);
        const std::vector<float> dry = mix({tone}, 1.0);
        const std::vector<float> wet = processed(panSettings(c.mode, c.asked), dry);
        for (int channel = 0; channel < 2; ++channel) {
            if ((channel == 0 ? tone.left : tone.right) < 1e-6) {
                continue;  // a hard-panned tone's silent side has no level to keep
            }
            const double db = gainDb(wet, dry, channel);
            std::printf("[ measured ] %s, channel %d: %.1f dB\n", c.what, channel, db);
            if (c.heard) {
                // 1 dB: what a listener would not call a change of level.
                EXPECT_NEAR(db, 0.0, 1.0) << c.what << ", channel " << channel;
            } else {
                EXPECT_LT(db, -40.0) << c.what << ", channel " << channel;
            }
        }
    }
}

TEST(IsolationTest, LeavesTheCentreBassBelowTheFrequencyAskedWhileTheVoiceGoes) {
    const Tone bass{60, 0.3, 0.3};
    const Tone voice{440, 0.3, 0.3};
    const std::vector<float> wet =
        processed(panSettings(Pan::kRemove, 0, 150), mix({bass, voice}, 1.5));
    const std::vector<float> bassAlone = mix({bass}, 1.5);
    // The voice is gone: what is left is the bass at its own level and nothing at 440 Hz.
    const double db = gainDb(wet, bassAlone, 0);
    std::printf("[ measured ] 60 Hz centre bass below 150 Hz: %.2f dB\n", db);
    EXPECT_NEAR(db, 0.0, 1.0);
    const auto out = rz::test::fromInterleaved(wet, kRate);
    EXPECT_NEAR(rz::test::frequencyHz(out.slice(0, kRate / 2, kRate), kRate), 60.0, 0.5);
}

TEST(IsolationTest, IsolatedSoundComesTheTransformsSizeLate) {
    // A hard-left tone with the centre removed passes untouched but late.
    std::vector<float> dry(2 * kRate);
    for (size_t i = 0; i < dry.size() / 2; ++i) {
        dry[2 * i] = float(0.3 * std::sin(2 * std::numbers::pi * 523.0 * double(i) / kRate) *
                           std::sin(2 * std::numbers::pi * 3.0 * double(i) / kRate));
    }
    Isolation isolation(kRate);
    isolation.setSettings(panSettings(Pan::kRemove, 0));
    std::vector<float> wet = dry;
    run(isolation, wet);
    EXPECT_EQ(isolation.latencyFrames(), PanIsolator::kLatencyFrames);
    const auto in = rz::test::fromInterleaved(dry, kRate);
    const auto out = rz::test::fromInterleaved(wet, kRate);
    const std::vector<float> a = in.slice(0, kRate / 4, kRate / 2);
    const std::vector<float> b = out.slice(0, kRate / 4, kRate / 2 + 4096);
    const rz::test::BestLag best = rz::test::bestLag(a, b, 4096);
    EXPECT_EQ(best.lag, PanIsolator::kLatencyFrames);
    EXPECT_GT(best.correlation, 0.999);
}

TEST(IsolationTest, ChannelChoiceHearsTheChannelsAsked) {
    // Left 440 Hz at 0.4, right 660 Hz at 0.2, and a centre 220 Hz at 0.1.
    const std::vector<float> dry = mix({{440, 0.4, 0}, {660, 0, 0.2}, {220, 0.1, 0.1}}, 0.5);
    struct Case {
        Channels channels;
        double leftOut[3];  // the level of 440, 660 and 220 Hz in each output channel
    };
    // Both channels come out alike except in stereo.
    const Case cases[] = {
        {Channels::kLeft, {0.4, 0, 0.1}},
        {Channels::kRight, {0, 0.2, 0.1}},
        {Channels::kMono, {0.2, 0.1, 0.1}},
        {Channels::kDifference, {0.4, -0.2, 0}},
    };
    for (const Case& c : cases) {
        IsolationSettings s;
        s.channels = c.channels;
        const std::vector<float> wet = processed(s, dry);
        const std::vector<float> expected = mix({{440, c.leftOut[0], c.leftOut[0]},
                                                 {660, c.leftOut[1], c.leftOut[1]},
                                                 {220, c.leftOut[2], c.leftOut[2]}},
                                                0.5);
        // After the 10 ms crossfade in, the matrix is exact to float rounding.
        for (size_t i = 2 * 1000; i < wet.size(); ++i) {
            ASSERT_NEAR(wet[i], expected[i], 1e-5) << rz::media::channelsName(c.channels);
        }
    }
}

TEST(IsolationTest, BandFiltersPassTheirBandAndCutAroundIt) {
    struct Case {
        const char* what;
        float low, high;
        double hz;
        double expectedDb, toleranceDb;
    };
    // Fourth-order filters: -3 dB at an edge, near 0 inside, -24 dB an octave beyond (more an
    // octave above 4 kHz, where the digital filter's response is squeezed toward the Nyquist
    // frequency).
    const Case cases[] = {
        {"bass", 40, 400, 130, 0, 0.5},      {"bass", 40, 400, 400, -3, 0.5},
        {"bass", 40, 400, 1600, -48, 2},     {"guitar", 80, 1200, 20, -48, 2},
        {"guitar", 80, 1200, 310, 0, 0.5},   {"guitar", 80, 1200, 2400, -24, 1},
        {"vocal", 200, 4000, 50, -48, 2},    {"vocal", 200, 4000, 900, 0, 0.5},
        {"vocal", 200, 4000, 8000, -27, 1},  {"low-pass", 0, 500, 100, 0, 0.5},
        {"low-pass", 0, 500, 2000, -48, 2},  {"high-pass", 1000, 0, 4000, 0, 0.5},
        {"high-pass", 1000, 0, 500, -24, 1},
    };
    for (const Case& c : cases) {
        IsolationSettings s;
        s.bandLowHz = c.low;
        s.bandHighHz = c.high;
        const std::vector<float> dry = mix({{c.hz, 0.3, 0.3}}, 1.0);
        const double db = gainDb(processed(s, dry), dry, 0);
        std::printf("[ measured ] %s %g-%g Hz at %g Hz: %.1f dB\n", c.what, c.low, c.high, c.hz,
                    db);
        EXPECT_NEAR(db, c.expectedDb, c.toleranceDb) << c.what << " at " << c.hz << " Hz";
    }
}

TEST(IsolationTest, SwitchingAndMovingControlsMakesNoStepLargerThanTheMusicsOwn) {
    // Chords of a few tones on both sides, each tone at its own place.
    const std::vector<float> dry = mix(
        {panned(110, 0), panned(277, -0.6), panned(330, 0.4), panned(440, 0), panned(659, -0.2)},
        4.0);
    std::vector<float> sound = dry;
    Isolation isolation(kRate);
    const int frames = int(sound.size() / 2);
    const IsolationSettings off;
    IsolationSettings everything = panSettings(Pan::kRemove, 0, 150);
    everything.channels = Channels::kMono;
    everything.bandLowHz = 80;
    everything.bandHighHz = 1200;
    IsolationSettings moved = everything;
    moved.pan = Pan::kKeep;
    moved.panPosition = -0.6F;
    moved.channels = Channels::kStereo;
    moved.bandLowHz = 200;
    const IsolationSettings sequence[] = {everything, moved, off, moved, everything, off};
    int next = 0;
    for (int at = 0; at < frames; at += kBlock) {
        // A switch every half second, some of them in the middle of the crossfade before.
        if (next < 6 && at >= (next + 1) * kRate / 2) {
            isolation.setSettings(sequence[next++]);
        }
        isolation.process(sound.data() + 2 * at, std::min(kBlock, frames - at));
    }
    const auto in = rz::test::fromInterleaved(dry, kRate);
    const auto out = rz::test::fromInterleaved(sound, kRate);
    for (int channel = 0; channel < 2; ++channel) {
        const double own = rz::test::largestStep(in.slice(channel, 0, in.frames())).largest;
        const rz::test::StepReport step =
            rz::test::largestStep(out.slice(channel, 0, out.frames()));
        std::printf("[ measured ] channel %d: largest step %.4f, the music's own %.4f\n", channel,
                    step.largest, own);
        EXPECT_LE(step.largest, own) << "channel " << channel << " at frame " << step.at;
    }
}

}  // namespace
