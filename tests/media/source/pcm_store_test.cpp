#include "media/source/pcm_store.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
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

// Appends frames [from, from + count) of the pattern in blocks of odd sizes, so that appends
// straddle chunk boundaries; false as soon as the store takes no more.
bool appendPattern(PcmStore& store, int64_t from, int64_t count) {
    for (int64_t appended = 0; appended < count;) {
        const int64_t block = std::min<int64_t>(1000 + appended % 777, count - appended);
        const auto samples = framesFrom(from + appended, block);
        if (!store.append(samples.data(), block)) {
            return false;
        }
        appended += block;
    }
    return true;
}

constexpr int64_t kChunk = PcmStore::kChunkFrames;

// A decoder that does what the store asks: it fills the chunk that nextWanted() names, from the
// pattern, until nothing is wanted.
void decodeWanted(PcmStore& store, int64_t total) {
    for (int64_t wanted = store.nextWanted(); wanted >= 0; wanted = store.nextWanted()) {
        const int64_t count = std::min(kChunk, total - wanted);
        ASSERT_TRUE(store.write(wanted, framesFrom(wanted, count).data(), count));
        if (wanted + count == total) {
            store.finish(total, true);
        }
    }
}

// The store asks for the chunks around the playhead, in its direction, and those of the kept
// passage; it holds no more than its budget, dropping the chunks wanted least, and every frame
// it holds reads back exactly.
TEST(PcmStore, AsksForThePlayheadsSurroundingsWithinItsBudget) {
    constexpr int64_t kTotal = 240 * kChunk;  // far past the budget; frames exact in float
    constexpr int64_t kBudget = 64 * kChunk * PcmStore::kChannels * int64_t{sizeof(float)};
    PcmStore store({.sampleRate = 44100, .expectedFrames = kTotal, .residentBudgetBytes = kBudget});
    std::vector<float> out(static_cast<size_t>(kChunk) * PcmStore::kChannels);
    auto holds = [&](int64_t position, int64_t frames) {
        return store.read(position, out.data(), frames) == frames &&
               holdsFrames(out, position, frames);
    };

    // Just opened, standing at the start: the lead after it, and no further.
    decodeWanted(store, kTotal);
    EXPECT_TRUE(holds(0, 1000));
    EXPECT_TRUE(holds(20 * kChunk, 1000));
    EXPECT_EQ(store.read(60 * kChunk, out.data(), 1), 0);

    // A seek near the end: the chunk there comes first, then the lead ahead, fewer behind.
    const int64_t target = kTotal - 10 * kChunk + 123;
    store.setPlayhead(target, +1);
    EXPECT_EQ(store.nextWanted(), (target / kChunk) * kChunk);
    decodeWanted(store, kTotal);
    EXPECT_TRUE(holds(target, kChunk));
    EXPECT_TRUE(holds(target - 2 * kChunk, kChunk));
    EXPECT_TRUE(store.isComplete());
    EXPECT_EQ(store.lengthFrames(), kTotal);
    // The last, partial read stops at the end.
    EXPECT_EQ(store.read(kTotal - 10, out.data(), 100), 10);

    // Backwards from the middle: what lies before the playhead.
    store.setPlayhead(150 * kChunk, -1);
    decodeWanted(store, kTotal);
    EXPECT_TRUE(holds(140 * kChunk, kChunk));
    EXPECT_LE(store.residentBytes(), kBudget);

    // A kept passage stays while the playhead goes elsewhere within the budget.
    store.setKept(40 * kChunk, 50 * kChunk);
    decodeWanted(store, kTotal);
    store.setPlayhead(200 * kChunk, +1);
    decodeWanted(store, kTotal);
    EXPECT_TRUE(holds(40 * kChunk, kChunk));
    EXPECT_TRUE(holds(49 * kChunk, kChunk));
    EXPECT_TRUE(holds(210 * kChunk, kChunk));
    EXPECT_LE(store.residentBytes(), kBudget);
    // Dropped: far from the playhead and not kept.
    EXPECT_EQ(store.read(140 * kChunk, out.data(), 1), 0);
}

// A codec's gap (a damaged packet skipped) reads as silence, and the frames after it are where
// they belong.
TEST(PcmStore, AGapInAChunkReadsAsSilence) {
    PcmStore store({.sampleRate = 44100, .expectedFrames = 3000});
    ASSERT_TRUE(store.write(0, framesFrom(0, 1000).data(), 1000));
    ASSERT_TRUE(store.write(2000, framesFrom(2000, 1000).data(), 1000));
    store.finish(3000, true);
    std::vector<float> out(3000 * PcmStore::kChannels);
    ASSERT_EQ(store.read(0, out.data(), 3000), 3000);
    EXPECT_TRUE(holdsFrames({out.begin(), out.begin() + 2000}, 0, 1000));
    EXPECT_EQ(out[1500 * 2], 0.0f);
    EXPECT_TRUE(holdsFrames({out.begin() + 4000, out.end()}, 2000, 1000));
}

// A reader racing the decoder sees, at every moment, exactly the frames appended so far.
TEST(PcmStore, ConcurrentAppendAndReadSeesEveryFrameInOrder) {
    constexpr int64_t kTotal = 1 << 20;  // 8 MB: many chunk boundaries crossed while reading
    PcmStore store({.sampleRate = 44100, .expectedFrames = kTotal});
    std::atomic<bool> failed{false};
    std::thread reader([&] {
        std::vector<float> out(4096 * PcmStore::kChannels);
        int64_t position = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (position < kTotal && std::chrono::steady_clock::now() < deadline) {
            store.setPlayhead(position, +1);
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
            if (got == 0) {
                std::this_thread::yield();
            }
            position += got;
        }
        if (position != kTotal) {
            failed = true;
        }
    });
    // A second reader anywhere in what is decoded, as a seek or a meter does: it must never
    // see a torn buffer.
    std::atomic<bool> appending{true};
    std::atomic<int64_t> wrongFrames{0};
    std::thread wanderer([&] {
        std::vector<float> out(3000 * PcmStore::kChannels);
        std::mt19937 random(7);  // fixed seed: the same walk every run
        while (appending) {
            const int64_t available = store.framesAvailable();
            if (available == 0) {
                continue;
            }
            const int64_t position = static_cast<int64_t>(random() % available);
            const int64_t got = store.read(position, out.data(), 3000);
            if (!holdsFrames(out, position, got)) {
                ++wrongFrames;
            }
        }
    });
    EXPECT_TRUE(appendPattern(store, 0, kTotal));
    store.finish(true);
    appending = false;
    reader.join();
    wanderer.join();
    EXPECT_FALSE(failed);
    EXPECT_EQ(wrongFrames, 0);
}

}  // namespace
