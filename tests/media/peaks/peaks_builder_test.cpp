// The peaks of a minute-long mp3, built by the builder's own pass over the file while nothing
// plays (the store holds only the start): every bucket is built, and each change of level lies
// in the bucket where it is heard; passes over stretches of it build the same buckets.

#include "media/peaks/peaks_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// `seconds` of it, written by a real mp3 encoder into `dir`.
std::string makeLevelsMp3(const rz::test::TempDir& dir, int seconds = kSeconds) {
    {
        // A 441 Hz sine on the left at each second's level (100 frames a cycle, so every
        // bucket holds its peaks); silence on the right.
        std::vector<float> samples(static_cast<size_t>(seconds) * kRate * 2);
        for (int64_t i = 0; i < int64_t{seconds} * kRate; ++i) {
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

// The levels mp3, opened for playback and left standing: its store holds only the start.
class PeaksOfLevels : public testing::Test {
protected:
    void SetUp() override {
        mp3 = makeLevelsMp3(dir);
        auto opened = rz::media::MediaSource::open(mp3);
        ASSERT_TRUE(opened.source) << opened.error;
        source = std::move(opened.source);
        store = source->store();
    }

    rz::test::TempDir dir;
    std::string mp3;
    std::unique_ptr<rz::media::MediaSource> source;
    std::shared_ptr<const rz::media::PcmStore> store;
};

TEST_F(PeaksOfLevels, BuildsTheWholeFileWithItsLevelChangesInPlace) {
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

// Built whole by `passes` passes over the file, each over its own stretch; nullptr past the
// deadline, which only catches a builder that never ends: ninety passes at nice 10 on a machine
// whose every core is busy took over two minutes.
std::shared_ptr<const Peaks> buildWhole(const std::string& path, int passes) {
    auto opened = rz::media::MediaSource::open(path);
    if (!opened.source) {
        return nullptr;
    }
    const rz::media::PeaksBuilder builder(
        path, std::make_shared<rz::media::DecodedFrames>(opened.source->store()), passes);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(540);
    while (!builder.isComplete() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return builder.isComplete() ? builder.peaks() : nullptr;
}

TEST(PeaksBuilder, PassesOverStretchesMeetWithoutAGapOrAShift) {
    const rz::test::TempDir dir;
    // Past the first minute, so that a pass goes on to a stretch further on than its first
    // one, and finds its place from what it read of the file before.
    const std::string mp3 = makeLevelsMp3(dir, 150);
    const auto single = buildWhole(mp3, 1);
    ASSERT_TRUE(single);
    const int64_t f = Peaks::kFinestFrames;
    const int64_t buckets = (single->lengthFrames() + f - 1) / f;
    // Three passes over long stretches; and a pass for each stretch of one batch.
    for (const int passes : {3, 90}) {
        const auto split = buildWhole(mp3, passes);
        ASSERT_TRUE(split) << passes;
        EXPECT_EQ(split->lengthFrames(), single->lengthFrames()) << passes;
        EXPECT_EQ(split->builtFrames(), single->lengthFrames()) << passes;
        // Bucket for bucket as the single pass made them: a seek that primed the decoder too
        // little, a frame lost or counted twice where stretches meet, shows as a step of level
        // or a bucket out of place. One step of a byte is the float rounding of a codec that
        // starts afresh.
        std::vector<Peaks::Column> one(static_cast<size_t>(buckets));
        std::vector<Peaks::Column> many(static_cast<size_t>(buckets));
        single->columns(0, f, one.data(), static_cast<int>(buckets));
        split->columns(0, f, many.data(), static_cast<int>(buckets));
        int differing = 0;
        for (int64_t b = 0; b < buckets; ++b) {
            const auto i = static_cast<size_t>(b);
            ASSERT_TRUE(many[i].known) << passes << " bucket " << b;
            for (int ch = 0; ch < Peaks::kChannels; ++ch) {
                const bool same = std::abs(many[i].max[ch] - one[i].max[ch]) <= 1.5F / 127 &&
                                  std::abs(many[i].min[ch] - one[i].min[ch]) <= 1.5F / 127 &&
                                  std::abs(many[i].rms[ch] - one[i].rms[ch]) <= 1.5F / 255;
                differing += same ? 0 : 1;
            }
        }
        EXPECT_EQ(differing, 0) << passes;
    }
}

TEST_F(PeaksOfLevels, TheClosestZoomDrawsTheSoundWhereTheStoreHoldsNone) {
    const rz::media::PeaksBuilder builder(mp3, std::make_shared<rz::media::DecodedFrames>(store));
    const auto peaks = builder.peaks();

    // Two frames a column across the change of level at 45 s, far from the start that the
    // idle store holds: the close-up decodes it, and the strip draws again when it comes.
    constexpr int kColumns = 1024;
    constexpr int64_t change = int64_t{45} * kRate;
    const double from = static_cast<double>(change - kColumns);
    std::vector<float> probe(2 * 4096);
    ASSERT_EQ(store->read(change - kColumns, probe.data(), 4096), 0) << "the store holds it";
    std::vector<Peaks::Column> columns(kColumns);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
        const uint64_t generation = peaks->generation();
        peaks->columns(from, 2, columns.data(), kColumns);
        if (columns.front().known && columns.back().known) {
            break;
        }
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no close-up came";
        while (peaks->generation() == generation && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    // Each side of the change four cycles of its own level, a few frames off it at most: a
    // close-up out of place by the encoder's delay (over a thousand frames) shows the wrong
    // level on one side.
    const auto highest = [&](int begin, int end) {
        float value = -1;
        for (int i = begin; i < end; ++i) {
            EXPECT_TRUE(columns[static_cast<size_t>(i)].known) << i;
            value = std::max(value, columns[static_cast<size_t>(i)].max[0]);
        }
        return value;
    };
    EXPECT_NEAR(highest(kColumns / 2 - 220, kColumns / 2 - 20), levelOf(44), 0.05F);
    EXPECT_NEAR(highest(kColumns / 2 + 20, kColumns / 2 + 220), levelOf(45), 0.05F);
    // The sine itself at two frames a column: the columns of a trough lie wholly below zero,
    // where buckets of 512 frames would draw every column from trough to crest.
    float lowestTop = 1;
    for (int i = kColumns / 2 + 20; i < kColumns / 2 + 220; ++i) {
        lowestTop = std::min(lowestTop, columns[static_cast<size_t>(i)].max[0]);
    }
    EXPECT_LT(lowestTop, -levelOf(45) / 2);
}

TEST_F(PeaksOfLevels, ClosingMidwayStopsThePassAndLeavesWhatIsBuilt) {
    std::shared_ptr<const Peaks> peaks;
    {
        // Closed as soon as it has begun: the destructor stops the decoding of every pass and
        // joins them (one that hung would hold the test forever).
        const rz::media::PeaksBuilder builder(mp3,
                                              std::make_shared<rz::media::DecodedFrames>(store), 4);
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
