// The chromagram of our own wrapping of the library: pure tones land in their own pitch class.

#include "analysis/harmony/chroma_frames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace rz::harmony {
namespace {

std::vector<float> sine(double hz, double seconds, int rate) {
    std::vector<float> s(size_t(seconds * rate));
    for (size_t i = 0; i < s.size(); ++i) {
        s[i] = float(0.5 * std::sin(2.0 * std::numbers::pi * hz * double(i) / rate));
    }
    return s;
}

int loudestClass(const Chroma& c) {
    return int(std::max_element(c.begin(), c.end()) - c.begin());
}

TEST(ChromaFrames, PureTonesLandInTheirPitchClassAtAnyRate) {
    struct Case {
        double hz;
        int pitchClass;
    };
    // A4, C4, E3, B5, G6, and A4 a third of a semitone sharp.
    const Case cases[] = {{440.0, 9},   {261.63, 0},  {164.81, 4},
                          {987.77, 11}, {1567.98, 7}, {448.5, 9}};
    for (int rate : {22050, 44100, 48000}) {
        for (const Case& c : cases) {
            const ChromaFrames frames(sine(c.hz, 2.0, rate), rate);
            ASSERT_GT(frames.size(), 0);
            const Chroma sum = frames.sum(0.0, 2.0);
            EXPECT_EQ(loudestClass(sum), c.pitchClass) << c.hz << " Hz at " << rate;
            // Neither neighbour class takes a fifth of it: a triad must not read as a seventh.
            const double peak = sum[size_t(c.pitchClass)];
            EXPECT_LT(sum[size_t((c.pitchClass + 1) % 12)], 0.2 * peak) << c.hz;
            EXPECT_LT(sum[size_t((c.pitchClass + 11) % 12)], 0.2 * peak) << c.hz;
        }
    }
}

TEST(ChromaFrames, FollowsTheTuningItIsGiven) {
    // A quarter tone between A and Bb: tuned 50 cents sharp, it is A; 50 cents flat, Bb.
    const double hz = 440.0 * std::pow(2.0, 50.0 / 1200.0);
    EXPECT_EQ(loudestClass(ChromaFrames(sine(hz, 2.0, 44100), 44100, 45.0).sum(0.0, 2.0)), 9);
    EXPECT_EQ(loudestClass(ChromaFrames(sine(hz, 2.0, 44100), 44100, -45.0).sum(0.0, 2.0)), 10);
}

TEST(ChromaFrames, FramesAreTimedAndSilenceIsNoSound) {
    std::vector<float> tone = sine(440.0, 3.0, 44100);
    std::fill(tone.begin(), tone.begin() + 44100 * 3 / 2, 0.0f);  // silent for 1.5 s
    const ChromaFrames frames(tone, 44100);
    EXPECT_NEAR(frames.time(frames.size() - 1), 3.0, 0.8);  // the last frame's centre
    EXPECT_NEAR(frames.loudestPower(), 0.125, 0.01);        // a sine of amplitude 0.5
    EXPECT_EQ(frames.soundingShare(0.0, 1.0, 1e-6), 0.0);
    EXPECT_EQ(frames.soundingShare(2.3, 3.0, 0.1), 1.0);
    EXPECT_EQ(frames.soundingShare(5.0, 6.0, 0.0), 0.0);  // past the end: no frames
    // Times far past the end (a whole track's "to the end") take every frame.
    EXPECT_EQ(frames.sum(-1e12, 1e12), frames.sum(0.0, 3.5));
    EXPECT_GT(frames.sum(0.0, 1e12)[9], 0.0);
    EXPECT_EQ(ChromaFrames({}, 44100).size(), 0);
    EXPECT_EQ(ChromaFrames(tone, 4000).size(), 0);
}

}  // namespace
}  // namespace rz::harmony
