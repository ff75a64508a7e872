// The peaks of a minute-long mp3, built by the builder's own pass over the file while nothing
// plays (the store holds only the start): every bucket is built, and each change of level lies
// in the bucket where it is heard.

#include "media/peaks/peaks_builder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "media/peaks/decoded_frames.h"
#include "media/peaks/peaks.h"
#include "media/source/media_source.h"
#include "media/source/pcm_store.h"
#include "support/media_fixtures.h"

namespace {

using rz::media::Peaks;

constexpr int kRate = 44100;
constexpr int kSeconds = 60;
// The level of second s: a different one each second, so that a lost or shifted stretch shows.
float levelOf(int second) {
    return 0.1F + 0.8F * static_cast<float>(second % 9) / 8.0F;
}

// Written by a real mp3 encoder into `dir`.
std::string makeLevelsMp3(const rz::test::TempDir& dir) {
    {
        // A 441 Hz sine on the left at each second's level (100 frames a cycle, so every
        // bucket holds its peaks); silence on the right.
        std::vector<float> samples(static_cast<size_t>(kSeconds) * kRate * 2);
        for (int64_t i = 0; i < int64_t{kSeconds} * kRate; ++i) {
            const double phase = 2 * std::numbers::pi * static_cast<double>(i % 100) / 100;
            samples[static_cast<size_t>(2 * i)] =
                levelOf(static_cast<int>(i / kRate)) * static_cast<float>(std::sin(phase));
        }
        std::ofstream(dir.file("tone.f32"), std::ios::binary)
            .write(reinterpret_cast<const char*>(samples.data()),
                   static_cast<std::streamsize>(samples.size() * sizeof(float)));
    }
    rz::test::ffmpeg({"-f", "f32le", "-ar", "44100", "-ac", "2", "-i", dir.file("tone.f32"), "-c:a",
                      "libmp3lame", "-b:a", "192k", dir.file("tone.mp3")});
    return dir.file("tone.mp3");
}

TEST(PeaksBuilder, BuildsTheWholeFileWithItsLevelChangesInPlace) {
    const rz::test::TempDir dir;
    const std::string mp3 = makeLevelsMp3(dir);
    auto opened = rz::media::MediaSource::open(mp3);
    ASSERT_TRUE(opened.source) << opened.error;
    const auto store = opened.source->store();
    const rz::media::PeaksBuilder builder(mp3, std::make_shared<rz::media::DecodedFrames>(store));

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!builder.isComplete() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(builder.isComplete());
    EXPECT_FALSE(store->isFinished()) << "the playing store decoded it all: nothing is shown";
    const auto peaks = builder.peaks();
    // The encoder's delay and padding are taken off, as for playback: the track's exact length.
    EXPECT_EQ(peaks->lengthFrames(), int64_t{kSeconds} * kRate);
    EXPECT_EQ(peaks->builtFrames(), peaks->lengthFrames());

    // Around each change of level, the finest buckets two buckets (23 ms) either side: before
    // it the last second's level, after it the new one. An offset of the encoder's delay
    // (over a thousand frames) puts them in the wrong second.
    const int64_t f = Peaks::kFinestFrames;
    for (int s = 1; s < kSeconds; ++s) {
        const int64_t change = int64_t{s} * kRate;
        Peaks::Column before;
        Peaks::Column after;
        peaks->columns(static_cast<double>((change - 2 * f) / f * f - f), f, &before, 1);
        peaks->columns(static_cast<double>((change + 2 * f + f - 1) / f * f), f, &after, 1);
        ASSERT_TRUE(before.known && after.known) << s;
        EXPECT_NEAR(before.max[0], levelOf(s - 1), 0.05F) << s;
        EXPECT_NEAR(after.max[0], levelOf(s), 0.05F) << s;
        EXPECT_NEAR(after.min[0], -levelOf(s), 0.05F) << s;
        EXPECT_NEAR(after.max[1], 0.0F, 0.01F) << s;
    }
    // The coarsest level over the whole: one column a second, each its second's level or a
    // neighbour's that shares a bucket with it.
    std::vector<Peaks::Column> columns(kSeconds);
    peaks->columns(0, kRate, columns.data(), kSeconds);
    for (int s = 0; s < kSeconds; ++s) {
        ASSERT_TRUE(columns[s].known) << s;
        EXPECT_GE(columns[s].max[0], levelOf(s) - 0.05F) << s;
    }
}

TEST(PeaksBuilder, ClosingMidwayStopsThePassAndLeavesWhatIsBuilt) {
    const rz::test::TempDir dir;
    const std::string mp3 = makeLevelsMp3(dir);
    auto opened = rz::media::MediaSource::open(mp3);
    ASSERT_TRUE(opened.source) << opened.error;
    std::shared_ptr<const Peaks> peaks;
    {
        // Closed as soon as it has begun: the destructor stops the decoding and joins (one
        // that hung would hold the test forever).
        const rz::media::PeaksBuilder builder(
            mp3, std::make_shared<rz::media::DecodedFrames>(opened.source->store()));
        peaks = builder.peaks();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (peaks->builtFrames() == 0 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_GT(peaks->builtFrames(), 0);
    }
    // The views may keep the peaks past the builder: what was built stays readable.
    Peaks::Column first;
    peaks->columns(0, Peaks::kFinestFrames, &first, 1);
    EXPECT_TRUE(first.known);
    EXPECT_NEAR(first.max[0], levelOf(0), 0.05F);
}

}  // namespace
