#include "media/source/pcm_store.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/media_fixtures.h"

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

// The prefetch brings a spilled chunk back within milliseconds; this only keeps a broken one
// from hanging the test.
constexpr auto kPrefetchTimeout = std::chrono::seconds(10);

// Stands the playhead at `playhead` and waits until [position, position + frames) is resident,
// then checks it.
::testing::AssertionResult readsBack(PcmStore& store, int64_t playhead, int direction,
                                     int64_t position, int64_t frames) {
    std::vector<float> out(static_cast<size_t>(frames * PcmStore::kChannels));
    const auto deadline = std::chrono::steady_clock::now() + kPrefetchTimeout;
    store.setPlayhead(playhead, direction);
    while (store.read(position, out.data(), frames) != frames) {
        if (std::chrono::steady_clock::now() > deadline) {
            return ::testing::AssertionFailure() << "frames from " << position << " never came";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return holdsFrames(out, position, frames);
}

// A spilling store keeps its own temporary folder, so that the test can see what it leaves.
class PcmStoreSpill : public ::testing::Test {
protected:
    void SetUp() override {
        previousTmpDir_ = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
        ::setenv("TMPDIR", dir_.path().c_str(), 1);
    }
    void TearDown() override {
        if (previousTmpDir_.empty()) {
            ::unsetenv("TMPDIR");
        } else {
            ::setenv("TMPDIR", previousTmpDir_.c_str(), 1);
        }
    }
    bool folderIsEmpty() const { return std::filesystem::is_empty(dir_.path()); }

    // A megabyte: a few chunks, so that nearly everything spills.
    static constexpr int64_t kBudget = 1 << 20;
    // 24 MB of decoded sound, far past the budget; frame numbers stay exact in float.
    static constexpr int64_t kTotal = 3'000'000;
    static constexpr int64_t kStep = 10'000;  // frames read at a time, under one chunk

private:
    rz::test::TempDir dir_;
    std::string previousTmpDir_;
};

TEST_F(PcmStoreSpill, ReadsBackExactlyWhatWasAppendedBothWays) {
    PcmStore store({.sampleRate = 44100, .expectedFrames = kTotal, .residentBudgetBytes = kBudget});
    ASSERT_TRUE(appendPattern(store, 0, kTotal));
    store.finish(true);
    EXPECT_TRUE(store.isComplete());
    EXPECT_LE(store.residentBytes(), kBudget);
    // The spill file has no name: nothing is left behind, even after a crash.
    EXPECT_TRUE(folderIsEmpty());

    for (int64_t position = 0; position < kTotal; position += kStep) {
        ASSERT_TRUE(readsBack(store, position, +1, position, std::min(kStep, kTotal - position)));
    }
    // Backwards: the playhead at the end of each block read.
    for (int64_t end = kTotal; end > 0; end -= kStep) {
        const int64_t start = std::max<int64_t>(0, end - kStep);
        ASSERT_TRUE(readsBack(store, end, -1, start, end - start));
    }
    // A jump far away, as a seek does.
    ASSERT_TRUE(readsBack(store, kTotal / 2, +1, kTotal / 2, kStep));
    ASSERT_TRUE(readsBack(store, 0, 0, 0, kStep));
    EXPECT_LE(store.residentBytes(), kBudget);
}

// A full disk (here a file-size limit on the process) ends the decoding: append says so, and
// every frame appended before stays readable.
TEST_F(PcmStoreSpill, AFullDiskEndsTheDecodingAndKeepsWhatIsThere) {
    constexpr rlim_t kFileLimit = 4 << 20;  // room for a few chunks past the budget
    struct rlimit previous {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);  // a failed write, not a kill
    struct rlimit limited = previous;
    limited.rlim_cur = kFileLimit;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);

    PcmStore store({.sampleRate = 44100, .expectedFrames = kTotal, .residentBudgetBytes = kBudget});
    const bool appendedAll = appendPattern(store, 0, kTotal);
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
    ASSERT_FALSE(appendedAll);
    EXPECT_FALSE(store.append(framesFrom(0, 1).data(), 1));  // and it stays refused
    store.finish(false);
    EXPECT_TRUE(store.isFinished());
    EXPECT_FALSE(store.isComplete());

    const int64_t kept = store.framesAvailable();
    // All that fitted in the file, and the chunk that did not, which stays in RAM.
    EXPECT_GT(kept * PcmStore::kChannels * int64_t{sizeof(float)}, int64_t{kFileLimit});
    for (int64_t position = 0; position < kept; position += kStep) {
        ASSERT_TRUE(readsBack(store, position, +1, position, std::min(kStep, kept - position)));
    }
}

// A reader racing the decoder sees, at every moment, exactly the frames appended so far: in RAM,
// and with a budget so small that chunks spill while it reads.
class ConcurrentAppendAndRead : public ::testing::TestWithParam<bool> {};

TEST_P(ConcurrentAppendAndRead, ReadsEveryFrameInOrder) {
    const bool spills = GetParam();
    constexpr int64_t kTotal = 1 << 20;  // 8 MB: many chunk boundaries crossed while reading
    PcmStore store({.sampleRate = 44100,
                    .expectedFrames = kTotal,
                    .residentBudgetBytes = spills ? 1 : int64_t{48} << 20});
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
            // In RAM, everything announced as available before the read must have been
            // readable; a spilled chunk may still be on its way back.
            if (!spills && got < std::min<int64_t>(4096, available - position)) {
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
    // A second reader anywhere in what is decoded, as a seek or a meter does: the chunks it
    // reads are being taken away and brought back under it, and it must never see a torn or
    // reused buffer.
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

INSTANTIATE_TEST_SUITE_P(PcmStore, ConcurrentAppendAndRead, ::testing::Values(false, true),
                         [](const auto& param) { return param.param ? "Spilling" : "InMemory"; });

}  // namespace
