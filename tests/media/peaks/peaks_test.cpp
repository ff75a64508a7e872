// A bucket's measure of a stretch of stereo frames: its lowest, highest and RMS per channel,
// wherever in the stretch the sample that makes them lies.

#include "media/peaks/peaks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

using rz::media::Peaks;

// A lone sample in silence at every place of stretches of every shape (shorter than a step of
// the measure, a step and a sample, whole buckets and a bucket short of a frame): it must show
// in its own channel alone, at its own level, and count once in the RMS.
TEST(PeaksMeasure, FindsALoneSampleWhereverItLies) {
    for (const int64_t frames : {1, 2, 3, 4, 5, 7, 511, 512}) {
        for (int64_t at = 0; at < frames * Peaks::kChannels; ++at) {
            const float value = at % 3 == 0 ? -0.5F : 0.75F;
            std::vector<float> samples(static_cast<size_t>(frames * Peaks::kChannels), 0.0F);
            samples[static_cast<size_t>(at)] = value;
            const Peaks::Bucket b = Peaks::measure(samples.data(), frames);
            const auto ch = static_cast<size_t>(at % Peaks::kChannels);
            const size_t other = 1 - ch;
            // The silence of its channel's other frames, when there are any.
            const float silence = frames > 1 ? 0.0F : value;
            ASSERT_EQ(b.min[ch], std::lround(std::min(value, silence) * 127))
                << frames << " " << at;
            ASSERT_EQ(b.max[ch], std::lround(std::max(value, silence) * 127))
                << frames << " " << at;
            ASSERT_EQ(b.rms[ch], std::lround(std::abs(value) / std::sqrt(frames) * 255))
                << frames << " " << at;
            ASSERT_EQ(b.min[other], 0) << frames << " " << at;
            ASSERT_EQ(b.max[other], 0) << frames << " " << at;
            ASSERT_EQ(b.rms[other], 0) << frames << " " << at;
        }
    }
}

TEST(PeaksMeasure, NoFramesIsAnUnknownBucket) {
    const float sample[2] = {0.5F, 0.5F};
    EXPECT_FALSE(Peaks::measure(sample, 0).known());
}

}  // namespace
