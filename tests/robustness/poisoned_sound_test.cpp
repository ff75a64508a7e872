// A damaged float file whose one sample is not a number, infinite, or 1e30: played with the
// tone, pitch and speed changed, looped over the damage, metered and exported, the sound that
// reaches the device and the files stays finite and in range, with silence only at the damage.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "media/movie/qt_movie.h"
#include "media/sound/audio_output.h"
#include "media/source/finite_samples.h"
#include "robustness/bad_media.h"
#include "support/disk_device.h"
#include "support/media_fixtures.h"
#include "support/sound_analysis.h"

namespace {

using namespace std::chrono_literals;
using rz::media::QTMakeTime;
using rz::media::QTMakeTimeRange;
using rz::media::QTMeterReading;
using rz::media::QTMovie;
using rz::media::QTTime;
using rz::test::StereoSound;

constexpr auto kDeadline = 60s;  // for any one wait; generous for sanitizer builds under load
constexpr double kSeconds = 2.0;
constexpr double kBadSecond = 1.0;
// The tone's level, well away from the damage and from a start or stop, is within a few dB of
// -15 dBFS; silence, or a stuck -32768, is far from it.
constexpr double kToneDb = -15.0;
constexpr double kToneToleranceDb = 6.0;

struct Poison {
    const char* name;
    float sample;
    // The loudest sample allowed out. The tone is at a quarter of full scale and bass 200 lifts
    // 440 Hz by a few dB, so beyond full scale is the damage: none of a NaN or an infinity,
    // which become silence, and a click of 1e30 clamped to +36 dBFS before the filters, which
    // may lift it by the bass shelf's gain at most (at 1x nothing smooths it out before them).
    float loudest;
};

constexpr float kBassGain = 2.2f;  // bass 200: a shelf of +6.75 dB, 2.17 times

void PrintTo(const Poison& p, std::ostream* out) {
    *out << p.name;
}

class PoisonedSound : public testing::TestWithParam<Poison> {
protected:
    static void SetUpTestSuite() { device_ = std::make_unique<rz::test::DiskDevice>(); }
    static void TearDownTestSuite() { device_.reset(); }

    void SetUp() override {
        path_ = device_->file(std::string("poisoned-") + GetParam().name + ".wav");
        rz::test::writePoisonedWav(path_, kSeconds, kBadSecond, GetParam().sample);
        std::string error;
        movie_ = QTMovie::movieWithFile(path_, &error);
        ASSERT_TRUE(movie_) << error;
    }

    QTTime at(double s) const {
        return QTMakeTime(int64_t(std::llround(s * movie_->timeScale())), movie_->timeScale());
    }
    double now() const {
        const QTTime time = movie_->currentTime();
        return double(time.timeValue) / time.timeScale;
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
    // What the device was handed from `from` until the writes reached `to`.
    static StereoSound captured(size_t from, size_t to) {
        EXPECT_TRUE(waitFor([&] { return device_->written() >= to; }));
        return device_->captured(rz::media::AudioOutput::instance().sampleRate(), from, to - from);
    }

    static std::unique_ptr<rz::test::DiskDevice> device_;
    std::string path_;
    std::unique_ptr<QTMovie> movie_;
};

std::unique_ptr<rz::test::DiskDevice> PoisonedSound::device_;

// Every sample finite and no louder than `loudest`.
void expectFiniteAndInRange(const std::vector<float>& samples, float loudest) {
    const auto bad = std::find_if(samples.begin(), samples.end(), [loudest](float s) {
        return !std::isfinite(s) || std::fabs(s) > loudest;
    });
    EXPECT_EQ(bad, samples.end()) << "sample " << (bad - samples.begin()) << " of "
                                  << samples.size() << " is " << (bad == samples.end() ? 0 : *bad);
}

// The tone's level over the tenth of a second from `fromSecond` of `sound`.
void expectToneAt(const StereoSound& sound, double fromSecond, const char* where) {
    const auto first = size_t(fromSecond * sound.sampleRate);
    const size_t count = size_t(sound.sampleRate) / 10;
    ASSERT_LE(first + count, sound.left.size()) << where;
    for (const auto* channel : {&sound.left, &sound.right}) {
        EXPECT_NEAR(rz::test::rmsDb(channel->data() + first, count), kToneDb, kToneToleranceDb)
            << where;
    }
}

TEST_P(PoisonedSound, PlaysWithToneAndPitchAtHalfSpeedAndTheMeterGoesOn) {
    movie_->setBassAndTreble(200, 128);
    movie_->setPitchCents(300);
    movie_->setVolumeMeteringEnabled(true);
    movie_->setFrequencyMeteringNumBands(4);
    movie_->setCurrentTime(at(0.6));
    const size_t from = device_->written();
    movie_->setRate(0.5f);
    // Half a second of the file past the damage: a second at half speed.
    ASSERT_TRUE(waitFor([&] { return now() >= kBadSecond + 0.5; }));
    QTMeterReading reading;
    const bool metered = movie_->meterReading(&reading);
    const size_t to = device_->written();
    movie_->stop();
    const StereoSound sound = captured(from, to);
    expectFiniteAndInRange(sound.left, GetParam().loudest);
    expectFiniteAndInRange(sound.right, GetParam().loudest);
    // The last tenth of a second heard is the tone, as loud as before the damage.
    expectToneAt(sound, sound.seconds() - 0.15, "after the damage");
    ASSERT_TRUE(metered);
    EXPECT_NEAR(reading.averagePowerDb[0], kToneDb, kToneToleranceDb);
    EXPECT_GT(*std::max_element(reading.bandLevels[0].begin(), reading.bandLevels[0].begin() + 4),
              0.0f)
        << "the bands read again";
}

TEST_P(PoisonedSound, EveryPassOfALoopOverTheDamageIsTheTone) {
    movie_->setBassAndTreble(200, 128);
    movie_->setSelection(QTMakeTimeRange(at(kBadSecond - 0.3), at(0.6)));
    movie_->setLoops(true);
    movie_->setPlaysSelectionOnly(true);
    movie_->setCurrentTime(at(kBadSecond - 0.3));
    const size_t from = device_->written();
    movie_->setRate(1.0f);
    // Three passes and more.
    const size_t frames = size_t(rz::media::AudioOutput::instance().sampleRate()) * 2;
    ASSERT_TRUE(waitFor([&] { return device_->written() >= from + frames; }));
    const size_t to = device_->written();
    movie_->stop();
    const StereoSound sound = captured(from, to);
    expectFiniteAndInRange(sound.left, GetParam().loudest);
    expectFiniteAndInRange(sound.right, GetParam().loudest);
    expectToneAt(sound, sound.seconds() - 0.25, "in a later pass");
}

TEST_P(PoisonedSound, ExportsAsTheToneWithSilenceOnlyAtTheDamage) {
    movie_->setBassAndTreble(200, 128);
    for (const char* name : {"export.wav", "export.m4a"}) {
        SCOPED_TRACE(name);
        const std::string out = device_->file(std::string(GetParam().name) + "-" + name);
        std::string error;
        ASSERT_TRUE(movie_->writeToFile(out, true, &error)) << error;
        const std::string raw = out + ".raw";
        rz::test::ffmpeg({"-i", out, "-ac", "2", "-ar", "44100", "-f", "f32le", raw});
        const StereoSound sound = rz::test::readDiskAudio(raw, 44100);
        EXPECT_NEAR(sound.seconds(), kSeconds, 0.06);  // AAC's priming and padding
        expectFiniteAndInRange(sound.left, GetParam().loudest);
        expectFiniteAndInRange(sound.right, GetParam().loudest);
        expectToneAt(sound, 0.4, "before the damage");
        expectToneAt(sound, kBadSecond + 0.1, "just after the damage");
        expectToneAt(sound, kSeconds - 0.3, "at the end");
    }
}

INSTANTIATE_TEST_SUITE_P(Samples, PoisonedSound,
                         testing::Values(Poison{"NaN", NAN, 1.0f},
                                         Poison{"Infinity", INFINITY, 1.0f},
                                         Poison{"Huge", 1e30f, rz::media::kMaxSample* kBassGain}),
                         [](const auto& tested) { return std::string(tested.param.name); });

}  // namespace
