// The part heard, end to end: files made by ffmpeg, the real movie and the real audio output,
// captured by SDL's disk driver and measured tone by tone; and the same settings written into an
// export, which must sound as the playback did.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "media/movie/qt_movie.h"
#include "media/sound/audio_output.h"
#include "media/writing/movie_writer.h"
#include "support/disk_device.h"
#include "support/media_fixtures.h"
#include "support/sound_analysis.h"

namespace {

using namespace std::chrono_literals;
using rz::media::IsolationSettings;
using rz::media::QTMakeTime;
using rz::media::QTMovie;
using rz::test::StereoSound;
using Pan = IsolationSettings::Pan;

constexpr auto kDeadline = 60s;  // for any one wait; generous for a loaded machine
constexpr int kRate = 44100;

// Four tones, each at its own place: 60 Hz and 440 Hz in the exact centre, 660 Hz part-left
// (the right at half the left: a place of -0.41) and 880 Hz hard left.
struct PlacedTone {
    const char* name;
    double hz;
    double left;
    double right;
};
constexpr PlacedTone kTones[] = {
    {"centre bass", 60, 0.2, 0.2},
    {"centre", 440, 0.2, 0.2},
    {"part-left", 660, 0.2, 0.1},
    {"hard left", 880, 0.2, 0.0},
};
constexpr float kPartLeft = -0.41F;

std::string channelExpression(bool left) {
    std::string e;
    for (const PlacedTone& t : kTones) {
        const double level = left ? t.left : t.right;
        if (level > 0) {
            // Appended piece by piece: GCC 12 warns falsely on "+" + text.
            if (!e.empty()) {
                e += '+';
            }
            e += std::to_string(level);
            e += "*sin(2*PI*";
            e += std::to_string(t.hz);
            e += "*t)";
        }
    }
    return e;
}

class IsolationPlaybackTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        device_ = std::make_unique<rz::test::DiskDevice>();
        rz::test::ffmpeg({"-f", "lavfi", "-i",
                          "aevalsrc=" + channelExpression(true) + "|" + channelExpression(false) +
                              ":s=44100:d=4",
                          file("tones.wav")});
    }
    static void TearDownTestSuite() { device_.reset(); }

    static std::string file(const std::string& name) { return device_->file(name); }

    static std::unique_ptr<QTMovie> open(const std::string& path) {
        std::string error;
        auto movie = QTMovie::movieWithFile(path, &error);
        EXPECT_TRUE(movie) << path << ": " << error;
        return movie;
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
    static double seconds(const QTMovie& movie) {
        const auto t = movie.currentTime();
        return double(t.timeValue) / t.timeScale;
    }

    // Plays `movie` from its start until its clock passes `until` seconds, calling `during`
    // with the clock meanwhile, and returns what the device was handed.
    static StereoSound play(QTMovie& movie, double until,
                            const std::function<void(double)>& during = {}) {
        movie.setCurrentTime(QTMakeTime(0, movie.timeScale()));
        const size_t from = device_->written();
        movie.setRate(1.0F);
        EXPECT_TRUE(waitFor([&] {
            const double now = seconds(movie);
            if (during) {
                during(now);
            }
            return now >= until;
        })) << "the movie's clock did not reach "
            << until << " s";
        const size_t to = device_->written();
        movie.stop();
        EXPECT_TRUE(waitFor([&] { return device_->written() >= to; }));
        return device_->captured(rz::media::AudioOutput::instance().sampleRate(), from, to - from);
    }

    static std::unique_ptr<rz::test::DiskDevice> device_;
};

std::unique_ptr<rz::test::DiskDevice> IsolationPlaybackTest::device_;

IsolationSettings pan(Pan mode, float place, float keepBelowHz = 0) {
    IsolationSettings s;
    s.pan = mode;
    s.panPosition = place;
    s.keepBelowHz = keepBelowHz;
    return s;
}

// A second of the sound, clear of the first frames (where the sound starts and the transform
// fills) and of the stop.
std::vector<float> steadyPart(const StereoSound& sound, int channel) {
    return sound.slice(channel, size_t(sound.sampleRate * 0.4), size_t(sound.sampleRate));
}

// Each tone's level against the file's, per channel.
TEST_F(IsolationPlaybackTest, EachToneIsKeptOrTakenAwayByItsPlace) {
    struct Case {
        const char* what;
        IsolationSettings settings;
        bool heard[4];  // of kTones, in order
    };
    const Case cases[] = {
        {"the centre removed", pan(Pan::kRemove, 0), {false, false, true, true}},
        {"the centre removed above 150 Hz", pan(Pan::kRemove, 0, 150), {true, false, true, true}},
        {"part-left removed", pan(Pan::kRemove, kPartLeft), {true, true, false, true}},
        {"hard left removed", pan(Pan::kRemove, -1), {true, true, true, false}},
        {"part-left kept", pan(Pan::kKeep, kPartLeft), {false, false, true, false}},
    };
    auto movie = open(file("tones.wav"));
    ASSERT_TRUE(movie);
    for (const Case& c : cases) {
        movie->setIsolation(c.settings);
        const StereoSound sound = play(*movie, 1.6);
        for (int t = 0; t < 4; ++t) {
            const PlacedTone& tone = kTones[t];
            for (int channel = 0; channel < 2; ++channel) {
                const double level = channel == 0 ? tone.left : tone.right;
                if (level == 0) {
                    continue;
                }
                const double db =
                    rz::test::toneDb(steadyPart(sound, channel), sound.sampleRate, tone.hz) -
                    20 * std::log10(level);
                std::printf("[ measured ] %s: %s (%g Hz), channel %d: %.1f dB\n", c.what, tone.name,
                            tone.hz, channel, db);
                if (c.heard[t]) {
                    // 1 dB: what a listener would not call a change of level.
                    EXPECT_NEAR(db, 0.0, 1.0) << c.what << ": " << tone.name << ", " << channel;
                } else {
                    EXPECT_LT(db, -40.0) << c.what << ": " << tone.name << ", " << channel;
                }
            }
        }
    }
}

TEST_F(IsolationPlaybackTest, TheCentreIsRemovedFromAnMp3) {
    // Coded as plain stereo, each channel on its own, the centre comes back near, not exactly,
    // the same on both channels (joint stereo would code it once for both).
    rz::test::ffmpeg({"-i", file("tones.wav"), "-c:a", "libmp3lame", "-b:a", "192k",
                      "-joint_stereo", "0", file("tones.mp3")});
    auto movie = open(file("tones.mp3"));
    ASSERT_TRUE(movie);
    movie->setIsolation(pan(Pan::kRemove, 0));
    const StereoSound sound = play(*movie, 1.6);
    for (int channel = 0; channel < 2; ++channel) {
        const std::vector<float> steady = steadyPart(sound, channel);
        const double centre =
            rz::test::toneDb(steady, sound.sampleRate, 440) - 20 * std::log10(0.2);
        const double partLeft = rz::test::toneDb(steady, sound.sampleRate, 660) -
                                20 * std::log10(channel == 0 ? 0.2 : 0.1);
        std::printf(
            "[ measured ] mp3, centre removed, channel %d: centre %.1f dB, part-left "
            "%.1f dB\n",
            channel, centre, partLeft);
        EXPECT_LT(centre, -20.0) << "channel " << channel;
        EXPECT_NEAR(partLeft, 0.0, 1.0) << "channel " << channel;
    }
}

TEST_F(IsolationPlaybackTest, SwitchingWhilePlayingMakesNoStepLargerThanTheMusicsOwn) {
    auto movie = open(file("tones.wav"));
    ASSERT_TRUE(movie);
    IsolationSettings everything = pan(Pan::kRemove, 0, 100);
    everything.channels = IsolationSettings::Channels::kMono;
    everything.bandLowHz = 80;
    everything.bandHighHz = 1200;
    IsolationSettings moved = pan(Pan::kKeep, kPartLeft);
    moved.bandLowHz = 400;
    const IsolationSettings sequence[] = {everything, moved, {}, moved, everything, {}};
    movie->setIsolation({});
    int next = 0;
    const StereoSound sound = play(*movie, 3.2, [&](double now) {
        // A switch every 0.4 s.
        if (next < 6 && now >= 0.4 * (next + 1)) {
            movie->setIsolation(sequence[next++]);
        }
    });
    EXPECT_EQ(next, 6);
    // The file's own largest step, on its louder channel (the channel choice may put it on
    // both): its tones at their steepest together.
    double own = 0;
    for (const PlacedTone& t : kTones) {
        own += 2 * std::numbers::pi * t.hz / kRate * std::max(t.left, t.right);
    }
    for (int channel = 0; channel < 2; ++channel) {
        const rz::test::StepReport step =
            rz::test::largestStep(sound.slice(channel, 0, sound.frames()));
        std::printf("[ measured ] switching, channel %d: largest step %.4f, the file's %.4f\n",
                    channel, step.largest, own);
        EXPECT_LE(step.largest, own) << "channel " << channel << " at " << step.at;
    }
}

TEST_F(IsolationPlaybackTest, AnExportSoundsAsThePlaybackDid) {
    auto movie = open(file("tones.wav"));
    ASSERT_TRUE(movie);
    IsolationSettings settings = pan(Pan::kRemove, 0, 100);
    settings.bandLowHz = 40;
    settings.bandHighHz = 1200;
    movie->setIsolation(settings);
    const StereoSound played = play(*movie, 2.0);

    auto writer = movie->startWriting(file("export.wav"));
    ASSERT_TRUE(writer);
    std::string error;
    ASSERT_TRUE(writer->wait(&error)) << error;
    rz::test::ffmpeg({"-i", file("export.wav"), "-f", "f32le", file("export.raw")});
    const StereoSound written = rz::test::readDiskAudio(file("export.raw"), kRate);
    // The export's delay is taken out: it is as long as the file.
    ASSERT_EQ(written.frames(), size_t(4 * kRate));
    // The playback's sound starts after the device's first silent blocks and the transform's
    // filling, whose onset swells in; it is found near there.
    const long onset = rz::test::firstSampleAbove(played.left, 0, 1e-3F);
    ASSERT_GE(onset, 0) << "nothing was heard";
    constexpr long kSearch = 3000;  // frames later at most: more than the transform's size
    for (int channel = 0; channel < 2; ++channel) {
        const std::vector<float> a = written.slice(channel, kRate / 2, kRate);
        const std::vector<float> b =
            played.slice(channel, size_t(onset + kRate / 2), kRate + kSearch);
        const rz::test::BestLag lag = rz::test::bestLag(a, b, kSearch);
        ASSERT_GT(lag.correlation, 0.99) << "channel " << channel;
        double worst = 0;
        for (long i = std::max(0L, -lag.lag); i < long(a.size()); ++i) {
            worst = std::max(worst, double(std::fabs(a[size_t(i)] - b[size_t(i + lag.lag)])));
        }
        std::printf("[ measured ] playback against export, channel %d: %.6f at most\n", channel,
                    worst);
        // The export's 16-bit samples are rounded to steps of 1/32768 of what was rendered.
        EXPECT_LT(worst, 1.0 / 32768) << "channel " << channel;
    }
}

}  // namespace
