// The metronome heard at SDL's disk device against the music it clicks with. The track's left
// channel is a click a beat (its own music, whose beats are known) and its right channel
// silence; the metronome adds the same click to both. So the right channel is the metronome
// alone, and left less right the stretched music alone, and each metronome click can be held
// against the music's beat it belongs to, at 0.75x and backwards.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "media/movie/qt_movie.h"
#include "media/sound/audio_output.h"
#include "support/disk_device.h"
#include "support/media_fixtures.h"
#include "support/sound_analysis.h"

using rz::media::QTMakeTime;
using rz::media::QTMovie;

namespace {

using namespace std::chrono_literals;

constexpr auto kDeadline = 60s;  // for any one wait; generous for sanitizer builds under load
constexpr double kBeat = 0.5;    // 120 BPM
constexpr int kBeats = 8;
constexpr double kFirstBeat = 0.25;
constexpr double kSeconds = kFirstBeat + kBeats * kBeat;
// A click heard 5 ms off the music's beat is heard with it. The clicks follow the voice's heard
// position, which is the music's own to a few milliseconds at 0.75x; at 0.5x the stretcher's
// timing is looser (the voice's own tests hold its heard position within 10 ms of the track).
constexpr double kTolerance = 0.005;
constexpr double kHalfSpeedTolerance = 0.010;
// The metronome's click is full at once; the stretched burst swells in over its first
// milliseconds, so its onset is taken at half its height (0.5), above the stretcher's smear.
constexpr float kOnset = 0.05F;
constexpr float kMusicOnset = 0.25F;

class MetronomeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { device_ = std::make_unique<rz::test::DiskDevice>(); }
    static void TearDownTestSuite() { device_.reset(); }

    void SetUp() override {
        // 20 ms bursts of 2 kHz on the beats, left only (commas escaped for the filter graph).
        const std::string burst = "if(lt(mod(t-" + std::to_string(kFirstBeat) + "+1\\," +
                                  std::to_string(kBeat) + ")\\,0.02)*gte(t\\," +
                                  std::to_string(kFirstBeat) + ")\\,0.5*sin(2*PI*2000*t)\\,0)";
        const std::string path = device_->file("beats.wav");
        rz::test::ffmpeg({"-f", "lavfi", "-i",
                          "aevalsrc=" + burst + "|0:s=44100:d=" + std::to_string(kSeconds), path});
        std::string error;
        movie_ = QTMovie::movieWithFile(path, &error);
        ASSERT_TRUE(movie_) << error;
        std::vector<double> beats;
        for (int i = 0; i < kBeats; ++i) {
            beats.push_back(kFirstBeat + i * kBeat);
        }
        movie_->setMetronomeBeats(beats, 4, 1);
        movie_->setMetronomeLevel(0.5F);
        movie_->setMetronomeOn(true);
    }

    static bool waitFor(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + kDeadline;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }
    static int deviceRate() { return rz::media::AudioOutput::instance().sampleRate(); }

    // Plays at `rate` from `start` to the end it plays towards, and the device's sound.
    rz::test::StereoSound play(float rate, double start) {
        movie_->setCurrentTime(QTMakeTime(std::llround(start * 44100), 44100));
        const size_t from = device_->written();
        movie_->setRate(rate);
        EXPECT_TRUE(waitFor([&] { return movie_->isDone(); }));
        const size_t to = device_->written() + size_t(deviceRate() / 5);  // its tail
        EXPECT_TRUE(waitFor([&] { return device_->written() >= to + 2048; }));
        movie_->stop();
        return device_->captured(deviceRate(), from, to - from);
    }

    // Each metronome click against the music's click it came with.
    static void expectOnTheMusic(const rz::test::StereoSound& sound, size_t clicks,
                                 double tolerance) {
        std::vector<float> music(sound.left.size());
        for (size_t i = 0; i < music.size(); ++i) {
            music[i] = sound.left[i] - sound.right[i];
        }
        const auto skip = size_t(deviceRate() / 10);
        const std::vector<long> metronome = rz::test::onsetsAbove(sound.right, kOnset, skip);
        const std::vector<long> beats = rz::test::onsetsAbove(music, kMusicOnset, skip);
        ASSERT_EQ(metronome.size(), clicks);
        ASSERT_EQ(beats.size(), clicks);
        double worst = 0;
        for (size_t i = 0; i < clicks; ++i) {
            const double off = double(metronome[i] - beats[i]) / deviceRate();
            worst = std::max(worst, std::abs(off));
            EXPECT_NEAR(off, 0.0, tolerance) << "click " << i;
        }
        std::printf("%zu clicks, the furthest %.2f ms from the music's beat\n", clicks,
                    1000 * worst);
    }
    // The peak of the metronome's click starting at `at`.
    static float peakAt(const std::vector<float>& samples, long at) {
        float peak = 0;
        for (long i = at; i < at + deviceRate() / 50 && i < long(samples.size()); ++i) {
            peak = std::max(peak, std::abs(samples[size_t(i)]));
        }
        return peak;
    }

    std::unique_ptr<QTMovie> movie_;
    static std::unique_ptr<rz::test::DiskDevice> device_;
};

std::unique_ptr<rz::test::DiskDevice> MetronomeTest::device_;

TEST_F(MetronomeTest, ClicksOnTheStretchedMusicAccentedOnTheDownbeat) {
    const rz::test::StereoSound sound = play(0.75F, 0.0);
    expectOnTheMusic(sound, kBeats, kTolerance);
    // The stretched music's beats come 0.5 s / 0.75 apart, and so do the clicks.
    const auto skip = size_t(deviceRate() / 10);
    const std::vector<long> clicks = rz::test::onsetsAbove(sound.right, kOnset, skip);
    ASSERT_EQ(clicks.size(), size_t(kBeats));
    EXPECT_NEAR(double(clicks[5] - clicks[1]) / deviceRate(), 4 * kBeat / 0.75, kTolerance);
    // Beats 1 and 5 start the bars: louder than the others.
    for (size_t i = 0; i < clicks.size(); ++i) {
        const float peak = peakAt(sound.right, clicks[i]);
        if (i % 4 == 1) {
            EXPECT_GT(peak, 1.3F * peakAt(sound.right, clicks[(i + 1) % clicks.size()])) << i;
        }
    }
}

TEST_F(MetronomeTest, ClicksOnTheMusicAtHalfSpeed) {
    const rz::test::StereoSound sound = play(0.5F, kFirstBeat + 4 * kBeat - 0.1);
    expectOnTheMusic(sound, 4, kHalfSpeedTolerance);
    // A beat of the track is a second of it at half speed, to the frame (the heard position's
    // own steps are finer than the detection's).
    const std::vector<long> clicks =
        rz::test::onsetsAbove(sound.right, kOnset, size_t(deviceRate() / 10));
    ASSERT_EQ(clicks.size(), size_t(4));
    EXPECT_NEAR(double(clicks[3] - clicks[0]) / deviceRate(), 3 * kBeat / 0.5, 0.001);
}

TEST_F(MetronomeTest, ClicksOnTheLoopsFirstBeatAfterEachWrap) {
    // Two beats a pass, the first at the loop's start: it is crossed at every wrap.
    const double a = kFirstBeat + kBeat;
    const auto frames = [](double seconds) {
        return QTMakeTime(std::llround(seconds * 44100), 44100);
    };
    movie_->setSelection(rz::media::QTMakeTimeRange(frames(a), frames(2 * kBeat)));
    movie_->setLoops(true);
    movie_->setPlaysSelectionOnly(true);
    movie_->setCurrentTime(frames(a));
    const size_t from = device_->written();
    movie_->setRate(1.0F);
    ASSERT_TRUE(waitFor([&] { return movie_->loopWraps() >= 3; }));
    const size_t to = device_->written();
    movie_->stop();
    ASSERT_TRUE(waitFor([&] { return device_->written() >= to + 2048; }));
    const rz::test::StereoSound sound = device_->captured(deviceRate(), from, to - from);
    const std::vector<long> clicks =
        rz::test::onsetsAbove(sound.right, kOnset, size_t(deviceRate() / 10));
    ASSERT_GE(clicks.size(), size_t(6));  // three passes
    for (size_t i = 1; i < clicks.size(); ++i) {
        // A beat apart, across the seam too.
        EXPECT_NEAR(double(clicks[i] - clicks[i - 1]) / deviceRate(), kBeat, kTolerance) << i;
    }
}

TEST_F(MetronomeTest, ClicksOnTheMusicBackwards) {
    const rz::test::StereoSound sound = play(-1.0F, kSeconds);
    // Backwards a click's burst comes after its beat: the music's onset is where its burst
    // ends, 20 ms after the metronome's, which starts where the beat is crossed.
    std::vector<float> music(sound.left.size());
    for (size_t i = 0; i < music.size(); ++i) {
        music[i] = sound.left[i] - sound.right[i];
    }
    const auto skip = size_t(deviceRate() / 10);
    const std::vector<long> metronome = rz::test::onsetsAbove(sound.right, kOnset, skip);
    const std::vector<long> beats = rz::test::onsetsAbove(music, kMusicOnset, skip);
    ASSERT_EQ(metronome.size(), size_t(kBeats));
    ASSERT_EQ(beats.size(), size_t(kBeats));
    for (size_t i = 0; i < metronome.size(); ++i) {
        const double off = double(metronome[i] - beats[i]) / deviceRate() - 0.02;
        EXPECT_NEAR(off, 0.0, kTolerance) << "click " << i;
    }
}

TEST_F(MetronomeTest, OffIsSilent) {
    movie_->setMetronomeOn(false);
    const rz::test::StereoSound sound = play(0.75F, 0.0);
    EXPECT_LT(rz::test::firstSampleAbove(sound.right, 0, 1e-4F), 0);
}

}  // namespace
