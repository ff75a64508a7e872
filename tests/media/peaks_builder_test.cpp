// The peaks of a store filled faster than the builder looks at it: every frame the store holds
// is built, at the coarsest level and the finest.

#include "media/peaks/peaks_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "media/peaks/decoded_frames.h"
#include "media/peaks/peaks.h"
#include "media/source/pcm_store.h"

namespace {

using rz::media::PcmStore;
using rz::media::Peaks;

constexpr int kRate = 44100;
constexpr int kSeconds = 60;
// The level of second s: a different one each second, so that a lost chunk shows.
float levelOf(int second) {
    return 0.1F + 0.8F * static_cast<float>(second % 9) / 8.0F;
}

TEST(PeaksBuilder, BuildsEveryFrameOfTheStoreAppendedAheadOfIt) {
    // A minute of sound (21 MB) within the store's budget, appended before the builder's
    // thread has looked at most of it.
    PcmStore::Options options;
    options.sampleRate = kRate;
    options.expectedFrames = int64_t{kSeconds} * kRate;
    options.residentBudgetBytes = 32 << 20;
    auto store = std::make_shared<PcmStore>(options);
    rz::media::PeaksBuilder builder(std::make_shared<rz::media::DecodedFrames>(store));

    std::vector<float> second(static_cast<size_t>(kRate) * 2);
    for (int s = 0; s < kSeconds; ++s) {
        for (int i = 0; i < kRate; ++i) {
            // A square wave: every bucket holds the second's level, up and down.
            second[2 * i] = (i / 50) % 2 == 0 ? levelOf(s) : -levelOf(s);
            second[2 * i + 1] = 0;
        }
        ASSERT_TRUE(store->append(second.data(), kRate));
    }
    store->finish(true);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!builder.isComplete() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(builder.isComplete());
    const auto peaks = builder.peaks();
    EXPECT_EQ(peaks->builtFrames(), int64_t{kSeconds} * kRate);

    // One column a second from the coarsest level, and 1000 columns a second from the finest,
    // over the first and last seconds: each one the level of its second.
    std::vector<Peaks::Column> columns(kSeconds);
    peaks->columns(0, kRate, columns.data(), kSeconds);
    for (int s = 0; s < kSeconds; ++s) {
        ASSERT_TRUE(columns[s].known) << s;
        // Within a byte's step (1/127), and no higher than a neighbour whose second shares a
        // coarse bucket with this one.
        const float neighbours =
            std::max({levelOf(s), s > 0 ? levelOf(s - 1) : 0.0F, levelOf(s + 1)});
        EXPECT_GE(columns[s].max[0], levelOf(s) - 0.01F) << s;
        EXPECT_LE(columns[s].max[0], neighbours + 0.01F) << s;
        EXPECT_NEAR(columns[s].max[1], 0.0F, 0.01F);
    }
    for (const int s : {0, kSeconds / 2, kSeconds - 1}) {
        std::vector<Peaks::Column> fine(86);  // 86 buckets of 512 frames: the second's inside
        peaks->columns(s * double(kRate) + 512, 512, fine.data(), 84);
        for (int i = 0; i < 84; ++i) {
            ASSERT_TRUE(fine[i].known) << s << " " << i;
            EXPECT_NEAR(fine[i].max[0], levelOf(s), 0.01F) << s << " " << i;
            EXPECT_NEAR(fine[i].min[0], -levelOf(s), 0.01F) << s << " " << i;
        }
    }
}

}  // namespace
