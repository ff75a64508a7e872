#include "media/pcm_store.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using rz::media::PcmStore;

// A sample value that names its frame and channel, so that any frame read from the wrong place
// shows. Exact in float up to 2^23 frames (the tests stay well below).
float sampleAt(int64_t frame, int channel) {
    return static_cast<float>(frame) + (channel == 0 ? 0.0f : 0.5f);
}

std::vector<float> framesFrom(int64_t first, int64_t count) {
    std::vector<float> samples(static_cast<size_t>(count * PcmStore::kChannels));
    for (int64_t i = 0; i < count; ++i) {
        for (int c = 0; c < PcmStore::kChannels; ++c) {
            samples[static_cast<size_t>(i * PcmStore::kChannels + c)] = sampleAt(first + i, c);
        }
    }
    return samples;
}

// Every frame of [position, position + got) holds what was appended there.
::testing::AssertionResult holdsFrames(const std::vector<float>& out, int64_t position,
                                       int64_t got) {
    for (int64_t i = 0; i < got; ++i) {
        for (int c = 0; c < PcmStore::kChannels; ++c) {
            const float value = out[static_cast<size_t>(i * PcmStore::kChannels + c)];
            if (value != sampleAt(position + i, c)) {
                return ::testing::AssertionFailure()
                       << "frame " << position + i << " channel " << c << " reads " << value;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(PcmStore, ReadsBackWhatWasAppendedAcrossChunkBoundaries) {
    PcmStore store({.sampleRate = 48000, .expectedFrames = 200000});
    EXPECT_EQ(store.sampleRate(), 48000);
    EXPECT_EQ(store.lengthFrames(), 200000);  // the estimate until decoded
    // Odd block sizes so that appends straddle chunk boundaries.
    int64_t appended = 0;
    for (const int64_t block : {1, 4095, 40000, 33333, 70000, 1, 2}) {
        const auto samples = framesFrom(appended, block);
        ASSERT_TRUE(store.append(samples.data(), block));
        appended += block;
        EXPECT_EQ(store.framesAvailable(), appended);
    }
    store.finish(true);
    EXPECT_TRUE(store.isFinished());
    EXPECT_TRUE(store.isComplete());
    EXPECT_EQ(store.lengthFrames(), appended);  // exact once finished, whatever the estimate

    std::vector<float> out(static_cast<size_t>(appended * PcmStore::kChannels));
    ASSERT_EQ(store.read(0, out.data(), appended), appended);
    EXPECT_TRUE(holdsFrames(out, 0, appended));
    // A range running past the end is cut at the end; one outside gives nothing.
    EXPECT_EQ(store.read(appended - 10, out.data(), 100), 10);
    EXPECT_TRUE(holdsFrames(out, appended - 10, 10));
    EXPECT_EQ(store.read(appended, out.data(), 100), 0);
    EXPECT_EQ(store.read(-5, out.data(), 100), 0);
}

TEST(PcmStore, EndedEarlyIsFinishedButNotComplete) {
    PcmStore store({.sampleRate = 44100, .expectedFrames = 1000});
    const auto samples = framesFrom(0, 10);
    ASSERT_TRUE(store.append(samples.data(), 10));
    store.finish(false);
    EXPECT_TRUE(store.isFinished());
    EXPECT_FALSE(store.isComplete());
    EXPECT_EQ(store.lengthFrames(), 10);
}

// A reader racing the decoder sees, at every moment, exactly the frames appended so far.
TEST(PcmStore, ConcurrentAppendAndRead) {
    constexpr int64_t kTotal = 1 << 20;  // 32 chunks: many boundaries crossed while reading
    PcmStore store({.sampleRate = 44100, .expectedFrames = kTotal});
    std::atomic<bool> failed{false};
    std::thread reader([&] {
        std::vector<float> out(4096 * PcmStore::kChannels);
        int64_t position = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (position < kTotal && std::chrono::steady_clock::now() < deadline) {
            const int64_t available = store.framesAvailable();
            const int64_t got = store.read(position, out.data(), 4096);
            if (got > 0 && !holdsFrames(out, position, got)) {
                failed = true;
                return;
            }
            // Everything announced as available before the read must have been readable.
            if (got < std::min<int64_t>(4096, available - position)) {
                failed = true;
                return;
            }
            position += got;
        }
        if (position != kTotal) {
            failed = true;
        }
    });
    for (int64_t appended = 0; appended < kTotal;) {
        const int64_t block = std::min<int64_t>(1000 + appended % 777, kTotal - appended);
        const auto samples = framesFrom(appended, block);
        ASSERT_TRUE(store.append(samples.data(), block));
        appended += block;
    }
    store.finish(true);
    reader.join();
    EXPECT_FALSE(failed);
}

}  // namespace
