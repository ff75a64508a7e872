// The stereo stretcher that shares its two channels between the caller and a helper thread,
// against Rubber Band's own stretchers driven on the test's thread alone.

#include "media/sound/stereo_stretcher.h"

#include <gtest/gtest.h>

#include <rubberband/RubberBandStretcher.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace {

using RB = RubberBand::RubberBandStretcher;
using rz::media::StereoStretcher;

constexpr int kRate = 44100;
constexpr int kMaxFeed = 4096;
constexpr RB::Options kOptions = RB::OptionProcessRealTime | RB::OptionEngineFiner |
                                 RB::OptionThreadingNever | RB::OptionPitchHighConsistency;

// A different sound on each side, so that channels swapped or mixed show.
std::vector<float> side(double hz, int frames) {
    std::vector<float> s(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        s[static_cast<size_t>(i)] =
            static_cast<float>(0.4 * std::sin(2 * std::numbers::pi * hz * i / kRate));
    }
    return s;
}

// One way of driving a stretcher, as the voice does: it is fed what it asks for and emptied
// a block at a time; halfway through, the speed and pitch change, and then it starts afresh.
template <typename Stretcher, typename Process, typename Retrieve>
void drive(Stretcher& s, Process process, Retrieve retrieve, int frames) {
    int fed = 0;
    for (int block = 0; fed < frames - kMaxFeed; ++block) {
        if (block == 60) {
            s.setTimeRatio(0.8);
            s.setPitchScale(std::pow(2.0, 7.0 / 12));
        }
        if (block == 120) {
            s.reset();
            s.setTimeRatio(2.0);
        }
        while (static_cast<int>(s.available()) < 1024 && fed < frames - kMaxFeed) {
            int want = static_cast<int>(s.getSamplesRequired());
            want = std::clamp(want > 0 ? want : 512, 1, kMaxFeed);
            process(fed, want);
            fed += want;
        }
        retrieve(std::min(1024, static_cast<int>(s.available())));
    }
}

struct Output {
    std::vector<float> left, right;
};

Output stretchedApart(const std::vector<float>& left, const std::vector<float>& right) {
    StereoStretcher s(kRate, kOptions, nullptr, kMaxFeed);
    s.setTimeRatio(1.0 / 0.75);
    s.setPitchScale(std::pow(2.0, -200.0 / 1200));
    Output out;
    std::vector<float> l(1024), r(1024);
    drive(
        s,
        [&](int at, int n) {
            const float* in[2] = {left.data() + at, right.data() + at};
            s.process(in, n);
        },
        [&](int n) {
            float* o[2] = {l.data(), r.data()};
            const int got = s.retrieve(o, n);
            out.left.insert(out.left.end(), l.begin(), l.begin() + got);
            out.right.insert(out.right.end(), r.begin(), r.begin() + got);
        },
        static_cast<int>(left.size()));
    return out;
}

std::vector<float> stretchedAlone(const std::vector<float>& channel) {
    RB s(kRate, 1, kOptions);
    s.setMaxProcessSize(kMaxFeed);
    s.setTimeRatio(1.0 / 0.75);
    s.setPitchScale(std::pow(2.0, -200.0 / 1200));
    std::vector<float> out, o(1024);
    drive(
        s,
        [&](int at, int n) {
            const float* in[1] = {channel.data() + at};
            s.process(in, static_cast<size_t>(n), false);
        },
        [&](int n) {
            float* p[1] = {o.data()};
            const auto got = static_cast<int>(s.retrieve(p, static_cast<size_t>(n)));
            out.insert(out.end(), o.begin(), o.begin() + got);
        },
        static_cast<int>(channel.size()));
    return out;
}

Output stretchedTogether(const std::vector<float>& left, const std::vector<float>& right) {
    RB s(kRate, 2, kOptions);
    s.setMaxProcessSize(kMaxFeed);
    s.setTimeRatio(1.0 / 0.75);
    s.setPitchScale(std::pow(2.0, -200.0 / 1200));
    Output out;
    std::vector<float> l(1024), r(1024);
    drive(
        s,
        [&](int at, int n) {
            const float* in[2] = {left.data() + at, right.data() + at};
            s.process(in, static_cast<size_t>(n), false);
        },
        [&](int n) {
            float* o[2] = {l.data(), r.data()};
            const auto got = static_cast<int>(s.retrieve(o, static_cast<size_t>(n)));
            out.left.insert(out.left.end(), l.begin(), l.begin() + got);
            out.right.insert(out.right.end(), r.begin(), r.begin() + got);
        },
        static_cast<int>(left.size()));
    return out;
}

float largestDifference(const std::vector<float>& a, const std::vector<float>& b) {
    float largest = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        largest = std::max(largest, std::fabs(a[i] - b[i]));
    }
    return largest;
}

TEST(StereoStretcher, EachChannelIsExactlyWhatItsOwnStretcherMakesWhicheverThreadRanIt) {
    const int frames = kRate * 8;
    const std::vector<float> left = side(440, frames);
    const std::vector<float> right = side(660, frames);
    const std::vector<float> aloneLeft = stretchedAlone(left);
    const std::vector<float> aloneRight = stretchedAlone(right);
    // Several runs, so that the right channel's calls fall to the helper in some and to the
    // caller in others: a call that mixed up whose buffers or turn it was would not be exact.
    for (int run = 0; run < 3; ++run) {
        const Output apart = stretchedApart(left, right);
        ASSERT_GT(apart.left.size(), static_cast<size_t>(frames));
        ASSERT_EQ(apart.left.size(), aloneLeft.size());
        ASSERT_EQ(apart.right.size(), aloneRight.size());
        EXPECT_EQ(apart.left, aloneLeft) << "run " << run;
        EXPECT_EQ(apart.right, aloneRight) << "run " << run;
    }
}

TEST(StereoStretcher, SoundsAsOneStereoStretcherWithItsChannelsApart) {
    const int frames = kRate * 8;
    const std::vector<float> left = side(440, frames);
    const std::vector<float> right = side(660, frames);
    const Output apart = stretchedApart(left, right);
    const Output together = stretchedTogether(left, right);
    ASSERT_EQ(apart.left.size(), together.left.size());
    // The stereo stretcher shares a little analysis between its channels even when they are
    // stretched apart: measured 2e-4 of full scale at most, 70 dB below this sound, unheard.
    EXPECT_LT(largestDifference(apart.left, together.left), 1e-3f);
    EXPECT_LT(largestDifference(apart.right, together.right), 1e-3f);
}

}  // namespace
