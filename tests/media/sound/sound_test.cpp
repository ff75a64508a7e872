// What a movie sends to the device, end to end: real files made by ffmpeg, the real movie and
// the real audio output, captured by SDL's disk driver and measured.
//
// The disk driver writes every block the device is handed to one file for the life of the
// process, so each case notes how much of the file there was when it started something and
// reads what came after. Every case waits on the movie's clock or on the file, each wait with
// its deadline.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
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
using rz::media::QTMakeTimeRange;
using rz::media::QTMeterReading;
using rz::media::QTMovie;
using rz::media::QTTime;

namespace {

using namespace std::chrono_literals;
using rz::test::StereoSound;

constexpr auto kDeadline = 60s;  // for any one wait; generous for sanitizer builds under load

class SoundTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { device_ = std::make_unique<rz::test::DiskDevice>(); }
    static void TearDownTestSuite() { device_.reset(); }

    static std::string fixture(const std::string& name) { return device_->file(name); }

    static std::unique_ptr<QTMovie> open(const std::string& path) {
        std::string error;
        auto movie = QTMovie::movieWithFile(path, &error);
        EXPECT_TRUE(movie) << path << ": " << error;
        return movie;
    }

    // A 44.1 kHz file of `seconds` whose channels are the ffmpeg expressions of t `left` and
    // `right`, opened.
    static std::unique_ptr<QTMovie> openExpression(const std::string& name, const std::string& left,
                                                   const std::string& right, double seconds) {
        rz::test::ffmpeg(
            {"-f", "lavfi", "-i",
             "aevalsrc=" + left + "|" + right + ":s=44100:d=" + std::to_string(seconds),
             fixture(name)});
        return open(fixture(name));
    }

    static QTTime seconds(const QTMovie& movie, double s) {
        return QTMakeTime(int64_t(std::llround(s * movie.timeScale())), movie.timeScale());
    }
    static double seconds(QTTime time) { return double(time.timeValue) / time.timeScale; }

    // Frames the device has been handed so far.
    static size_t written() { return device_->written(); }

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
    // Until the device has been handed `frames` more frames than at `from`.
    static bool waitForFrames(size_t from, size_t frames) {
        return waitFor([&] { return written() >= from + frames; });
    }

    // The device's rate, once it is open.
    static int deviceRate() { return rz::media::AudioOutput::instance().sampleRate(); }

    // The sound the device was handed in [from, to), once the file holds it all. The driver
    // writes through a stdio buffer, so the last frames land a block or two later.
    static StereoSound captured(size_t from, size_t to, int rate) {
        EXPECT_TRUE(waitForFrames(to, 0)) << "the device stopped writing";
        return device_->captured(rate, from, to - from);
    }

    // Plays `movie` from `start` until its clock passes `until` (seconds), then stops it, and
    // returns what the device was handed meanwhile.
    static StereoSound playSpan(QTMovie& movie, double start, double until, float rate = 1.0f) {
        movie.setCurrentTime(seconds(movie, start));
        const size_t from = written();
        movie.setRate(rate);
        const bool reached = waitFor([&] {
            const double now = seconds(movie.currentTime());
            return rate > 0 ? now >= until : now <= until;
        });
        EXPECT_TRUE(reached) << "the movie's clock did not reach " << until << " s";
        const size_t to = written();
        movie.stop();
        return captured(from, to, deviceRate());
    }

    static std::unique_ptr<rz::test::DiskDevice> device_;
};

std::unique_ptr<rz::test::DiskDevice> SoundTest::device_;

// Frames from `from` seconds into `sound`, `count` seconds of them, of one channel.
std::vector<float> part(const StereoSound& sound, int channel, double from, double count) {
    return sound.slice(channel, size_t(from * sound.sampleRate), size_t(count * sound.sampleRate));
}

TEST_F(SoundTest, PitchShiftsByAnOctaveEitherWay) {
    const std::string path = fixture("a440.wav");
    rz::test::makeTone(path, 440, 3.0);
    auto movie = open(path);
    ASSERT_TRUE(movie);
    for (const auto& [cents, expectedHz] :
         {std::pair{1200.0f, 880.0}, std::pair{-1200.0f, 220.0}}) {
        movie->setPitchCents(cents);
        const StereoSound sound = playSpan(*movie, 0.0, 2.5);
        // A second from the middle of the take: clear of the stretcher's start and of the stop.
        // 1 cent is what the player promises; the estimate over 220 periods and more is good to
        // a hundredth of that.
        const double hz = rz::test::frequencyHz(part(sound, 0, 0.6, 1.0), sound.sampleRate);
        EXPECT_NEAR(rz::test::centsBetween(expectedHz, hz), 0.0, 1.0)
            << cents << " cents gave " << hz << " Hz";
        EXPECT_NEAR(rz::test::frequencyHz(part(sound, 1, 0.6, 1.0), sound.sampleRate), hz, 0.01)
            << "both channels";
    }
}

TEST_F(SoundTest, HalfSpeedLastsTwiceAsLong) {
    const std::string path = fixture("a440-2s.wav");
    rz::test::makeTone(path, 440, 2.0);
    auto movie = open(path);
    ASSERT_TRUE(movie);
    movie->setCurrentTime(seconds(*movie, 0));
    const size_t from = written();
    movie->setRate(0.5f);
    ASSERT_TRUE(waitFor([&] { return movie->isDone(); })) << "half speed never reached the end";
    const double doneAt = seconds(movie->currentTime());
    const size_t doneFrames = written();
    // What the device still held when the clock said done, and some silence after it.
    const size_t to = doneFrames + 24000;
    ASSERT_TRUE(waitForFrames(to, 0));
    movie->stop();
    const StereoSound sound = captured(from, to, deviceRate());
    // The tone's edges at a tenth of its amplitude (0.5): the stretcher's onset and tail smear
    // over a few milliseconds either side, well inside 0.5 % of 4 s (20 ms).
    const float threshold = 0.05f;
    const long first = rz::test::firstSampleAbove(sound.left, 0, threshold);
    long last = -1;
    for (size_t i = sound.left.size(); i-- > 0;) {
        if (std::fabs(sound.left[i]) > threshold) {
            last = long(i);
            break;
        }
    }
    ASSERT_GE(first, 0) << "no sound";
    const double lasted = double(last - first) / sound.sampleRate;
    EXPECT_NEAR(lasted, 4.0, 4.0 * 0.005);
    EXPECT_NEAR(doneAt, 2.0, 0.01) << "done at the end of the track";
}

TEST_F(SoundTest, BackwardsIsTheSourceReversed) {
    // A rising sweep (300 Hz to 1500 Hz over 2 s): backwards it falls, and nothing else
    // correlates with the reversed source.
    const std::string sweep = "0.5*sin(2*PI*(300*t+300*t*t))";
    auto movie = openExpression("sweep.wav", sweep, sweep, 2);
    ASSERT_TRUE(movie);
    movie->setCurrentTime(movie->duration());
    const size_t from = written();
    movie->setRate(-1.0f);
    ASSERT_TRUE(waitFor([&] { return movie->isDone(); })) << "backwards never reached the start";
    const size_t doneFrames = written();
    const size_t to = doneFrames + 12000;
    ASSERT_TRUE(waitForFrames(to, 0));
    movie->stop();
    const StereoSound sound = captured(from, to, deviceRate());

    // The source at the device's rate, reversed.
    const std::string reference = fixture("sweep.raw");
    rz::test::ffmpeg({"-i", fixture("sweep.wav"), "-ar", std::to_string(sound.sampleRate), "-f",
                      "f32le", reference});
    StereoSound source = rz::test::readDiskAudio(reference, sound.sampleRate);
    std::vector<float> reversed(source.left.rbegin(), source.left.rend());

    const long onset = rz::test::firstSampleAbove(sound.left, 0, 0.02f);
    ASSERT_GE(onset, 0) << "no sound";
    // Half a second from a quarter of the way in; the stretcher's delay is what the onset
    // already accounts for, give or take a block: search 50 ms either side.
    const size_t at = size_t(sound.sampleRate / 2);
    const std::vector<float> heard =
        sound.slice(0, size_t(onset) + at, size_t(sound.sampleRate / 2));
    const std::vector<float> expected(reversed.begin() + long(at),
                                      reversed.begin() + long(at + sound.sampleRate / 2));
    const auto best = rz::test::bestLag(expected, heard, sound.sampleRate / 20);
    EXPECT_GT(best.correlation, 0.9) << "at a lag of " << best.lag;
    const std::vector<float> forwards(source.left.begin() + long(at),
                                      source.left.begin() + long(at + sound.sampleRate / 2));
    EXPECT_LT(rz::test::bestLag(forwards, heard, sound.sampleRate / 20).correlation, 0.3);
}

TEST_F(SoundTest, LoopsHaveNoGapAndNoStep) {
    const std::string path = fixture("a440-4s.wav");
    rz::test::makeTone(path, 440, 4.0);
    auto movie = open(path);
    ASSERT_TRUE(movie);
    movie->play();  // opens the device
    movie->stop();
    const int rate = deviceRate();
    // 220.5 periods of the tone: the seam joins it half a period out of phase, the worst case.
    const double start = 1.0;
    const double length = 220.5 / 440;
    movie->setSelection(QTMakeTimeRange(seconds(*movie, start), seconds(*movie, length)));
    movie->setLoops(true);
    movie->setPlaysSelectionOnly(true);
    for (const float direction : {1.0f, -1.0f}) {
        movie->setCurrentTime(seconds(*movie, direction > 0 ? start : start + length));
        const size_t from = written();
        movie->setRate(direction);
        // Five seams and more.
        ASSERT_TRUE(waitForFrames(from, size_t(rate) * 5 / 2));
        const size_t to = written();
        const double now = seconds(movie->currentTime());
        movie->stop();
        EXPECT_GE(now, start - 0.01) << "the clock stays in the loop";
        EXPECT_LE(now, start + length + 0.01);
        const StereoSound sound = captured(from, to, rate);
        // Skip the stretcher's start and the stop; the rest is all loop.
        const long onset = rz::test::firstSampleAbove(sound.left, 0, 0.05f);
        ASSERT_GE(onset, 0);
        const long tenth = rate / 10;
        const std::vector<float> loop(sound.left.begin() + onset + tenth, sound.left.end() - tenth);
        // A gap shows as a run of near silence; a tone crosses zero in a few samples, and the
        // crossfade of two out-of-phase seams dips for well under a millisecond.
        EXPECT_LT(rz::test::longestQuietRun(loop, 0.025f), size_t(48)) << "direction " << direction;
        // A step shows as a jump beyond the tone's own largest sample-to-sample move.
        const auto step = rz::test::largestStep(loop);
        EXPECT_LT(step.ratio(), 1.5) << "direction " << direction << ", at frame " << step.at;
    }
}

// At 1x and 0 cents, on a device at the file's rate, nothing stretches or resamples the sound:
// the device gets the file's own samples (the gain at 1 multiplies them exactly).
TEST_F(SoundTest, NormalSpeedAndPitchPlayTheFileAsItIs) {
    // Two sweeps, one a channel: each stretch of them lines up with the source at one lag only.
    auto movie = openExpression("sweeps.wav", "0.5*sin(2*PI*(200*t+400*t*t))",
                                "0.4*sin(2*PI*(900*t-100*t*t))", 3);
    ASSERT_TRUE(movie);
    movie->setVolume(1.0f);
    const StereoSound sound = playSpan(*movie, 0.5, 2.2);
    ASSERT_EQ(sound.sampleRate, 44100) << "the device opens at the file's rate";
    const std::string reference = fixture("sweeps.raw");
    rz::test::ffmpeg({"-i", fixture("sweeps.wav"), "-f", "f32le", reference});
    const StereoSound source = rz::test::readDiskAudio(reference, sound.sampleRate);

    const long onset = rz::test::firstSampleAbove(sound.left, 0, 1e-3f);
    ASSERT_GE(onset, 0) << "no sound";
    // A second from a tenth of a second in: past the ramp of the start and the volume's glide.
    const size_t rate = size_t(sound.sampleRate);
    const size_t from = size_t(onset) + rate / 10;
    const size_t sourceFrom = rate / 2 + rate / 10;  // where the onset puts it, give or take
    const auto lag = rz::test::bestLag(source.slice(0, sourceFrom, rate),
                                       sound.slice(0, from, rate), long(rate / 100));
    ASSERT_GT(lag.correlation, 0.99);
    for (int channel = 0; channel < 2; ++channel) {
        const std::vector<float> heard = sound.slice(channel, size_t(long(from) + lag.lag), rate);
        const std::vector<float> expected = source.slice(channel, sourceFrom, rate);
        ASSERT_EQ(heard.size(), expected.size());
        float worst = 0;
        for (size_t i = 0; i < heard.size(); ++i) {
            worst = std::max(worst, std::fabs(heard[i] - expected[i]));
        }
        EXPECT_LE(worst, 1e-6f) << "channel " << channel;
    }
}

// Out of that and back, by a change of speed and by one of pitch: each hand-over is a
// crossfade, with neither a click nor a gap, and each setting is heard.
TEST_F(SoundTest, LeavingNormalSpeedAndPitchAndComingBackIsSeamless) {
    const std::string path = fixture("a440-8s.wav");
    rz::test::makeTone(path, 440, 8.0);
    auto movie = open(path);
    ASSERT_TRUE(movie);
    movie->setVolume(1.0f);
    movie->setCurrentTime(seconds(*movie, 0));
    const size_t from = written();
    movie->play();
    std::vector<size_t> marks;  // where each change was made, in frames from `from`
    const auto after = [&](double clock, const std::function<void()>& change) {
        ASSERT_TRUE(waitFor([&] { return seconds(movie->currentTime()) >= clock; }));
        marks.push_back(written() - from);
        change();
    };
    after(0.6, [&] { movie->setRate(0.5f); });
    after(1.0, [&] { movie->setRate(1.0f); });
    after(1.6, [&] { movie->setPitchCents(700); });
    after(2.2, [&] { movie->setPitchCents(0); });
    after(2.8, [&] { movie->stop(); });
    const StereoSound sound = captured(from, from + marks.back(), deviceRate());
    ASSERT_EQ(sound.sampleRate, 44100);

    const long onset = rz::test::firstSampleAbove(sound.left, 0, 0.05f);
    ASSERT_GE(onset, 0) << "no sound";
    const size_t tenth = size_t(sound.sampleRate / 10);
    const std::vector<float> played(sound.left.begin() + onset + long(tenth),
                                    sound.left.begin() + long(marks.back()));
    // Against the tone's own largest sample-to-sample move (the fifth's, which is the larger):
    // a click is many times that. A gap is a block of silence and more; the crossfade of two
    // lanes that are up to half a period apart (well within the stretcher's timing) may dip
    // for a millisecond or so.
    const auto step = rz::test::largestStep(played);
    EXPECT_LT(step.ratio(), 1.5) << "at frame " << step.at + size_t(onset) + tenth;
    EXPECT_LT(rz::test::longestQuietRun(played, 0.05f), size_t(sound.sampleRate / 220));
    const size_t window = size_t(sound.sampleRate / 100);
    const size_t hop = size_t(sound.sampleRate / 1000);
    const double fifth = 440 * std::exp2(700.0 / 1200);
    const long raised =
        rz::test::onsetOfFrequency(sound.left, sound.sampleRate, marks[2], fifth, 3, window, hop);
    ASSERT_GE(raised, 0) << "the change of pitch is never heard";
    EXPECT_LT(size_t(raised), marks[3]);
    EXPECT_GE(
        rz::test::onsetOfFrequency(sound.left, sound.sampleRate, marks[3], 440, 3, window, hop), 0)
        << "back at 0 cents";
}

TEST_F(SoundTest, BalanceAndVolume) {
    const std::string path = fixture("a440-6s.wav");
    rz::test::makeTone(path, 440, 6.0);
    auto movie = open(path);
    ASSERT_TRUE(movie);

    movie->setBalance(-1.0f);
    const StereoSound left = playSpan(*movie, 0.0, 1.5);
    EXPECT_EQ(rz::test::rmsDb(part(left, 1, 0.2, 1.0)), rz::test::kSilenceDb) << "right silent";
    // A 0.5 sine is -9 dBFS; the left keeps it (a pan law may raise it by up to 3 dB).
    EXPECT_NEAR(rz::test::rmsDb(part(left, 0, 0.2, 1.0)), -9.03 + 1.5, 1.6);

    // Half the volume halves every sample: -6.02 dB, on both channels, measured on half a
    // second either side of the change (a steady tone varies by far less than 0.1 dB there).
    movie->setBalance(0.0f);
    movie->setVolume(1.0f);
    movie->setCurrentTime(seconds(*movie, 0));
    const size_t from = written();
    movie->play();
    ASSERT_TRUE(waitFor([&] { return seconds(movie->currentTime()) >= 1.5; }));
    const size_t change = written();
    movie->setVolume(0.5f);
    ASSERT_TRUE(waitFor([&] { return seconds(movie->currentTime()) >= 3.0; }));
    const size_t to = written();
    movie->stop();
    const int rate = deviceRate();
    const StereoSound sound = captured(from, to, rate);
    const size_t margin = size_t(rate / 10);  // the change lands a block or two after the call
    const size_t half = size_t(rate / 2);
    for (int channel = 0; channel < 2; ++channel) {
        const double before =
            rz::test::rmsDb(sound.slice(channel, change - from - margin - half, half));
        const double after = rz::test::rmsDb(sound.slice(channel, change - from + margin, half));
        EXPECT_NEAR(after - before, -6.02, 0.1) << "channel " << channel;
    }
}

TEST_F(SoundTest, BassAndTrebleShapeTheSound) {
    struct Case {
        double hz;
        bool bass;
    };
    for (const Case c : {Case{100, true}, Case{8000, false}}) {
        const std::string path = fixture("tone" + std::to_string(int(c.hz)) + ".wav");
        rz::test::makeTone(path, c.hz, 8.0, 44100, 2, 0.2);  // 0.2 leaves room for +12 dB
        auto movie = open(path);
        ASSERT_TRUE(movie);
        movie->setCurrentTime(seconds(*movie, 0));
        const size_t from = written();
        movie->play();
        std::vector<size_t> marks;
        for (const int value : {128, 256, 0}) {
            ASSERT_TRUE(c.bass ? movie->setBassAndTreble(int16_t(value), 128)
                               : movie->setBassAndTreble(128, int16_t(value)));
            marks.push_back(written());
            const double now = seconds(movie->currentTime());
            ASSERT_TRUE(waitFor([&] { return seconds(movie->currentTime()) >= now + 1.0; }));
        }
        const size_t to = written();
        movie->stop();
        const StereoSound sound = captured(from, to, deviceRate());
        // Half a second of each setting, from a tenth of a second after it was made.
        auto level = [&](size_t mark) {
            return rz::test::rmsDb(sound.slice(0, mark - from + size_t(sound.sampleRate / 10),
                                               size_t(sound.sampleRate / 2)));
        };
        const double flat = level(marks[0]);
        // The shelves give 11.6 dB at 100 Hz and 11.35 dB at 8 kHz (an octave and more past
        // their corners); 1 dB covers that and the stretcher's own level.
        EXPECT_NEAR(level(marks[1]) - flat, 12.0, 1.0) << c.hz << " Hz raised";
        EXPECT_NEAR(level(marks[2]) - flat, -12.0, 1.0) << c.hz << " Hz lowered";
    }
}

TEST_F(SoundTest, MeterReadsAFullScaleSine) {
    const std::string path = fixture("full-scale.wav");
    rz::test::makeTone(path, 1000, 3.0, 44100, 2, 1.0, {"-c:a", "pcm_f32le"});
    auto movie = open(path);
    ASSERT_TRUE(movie);
    movie->setVolumeMeteringEnabled(true);
    movie->setFrequencyMeteringNumBands(4);
    QTMeterReading reading;
    EXPECT_FALSE(movie->meterReading(&reading)) << "not playing yet";
    movie->play();
    ASSERT_TRUE(waitFor([&] { return seconds(movie->currentTime()) >= 0.5; }));
    ASSERT_TRUE(movie->meterReading(&reading));
    // -3.01 for a full-scale sine; the stretcher's level is within a few tenths of a dB.
    EXPECT_NEAR(reading.averagePowerDb[0], -3.0, 0.3);
    EXPECT_NEAR(reading.averagePowerDb[1], -3.0, 0.3);
    EXPECT_EQ(reading.bands, 4);
    // 1 kHz is the third of four bands (80 Hz .. 8 kHz in even octaves).
    const auto& bands = reading.bandLevels[0];
    EXPECT_EQ(std::max_element(bands.begin(), bands.begin() + 4) - bands.begin(), 2);
    movie->stop();
    EXPECT_FALSE(movie->meterReading(&reading)) << "stopped";
}

TEST_F(SoundTest, ASeekIsHeardAtTheNewPlace) {
    // 440 Hz for two seconds, then 660 Hz.
    const std::string tones = "0.5*sin(2*PI*if(lt(t\\,2)\\,440\\,660)*t)";
    auto movie = openExpression("two-tones.wav", tones, tones, 4);
    ASSERT_TRUE(movie);
    movie->setCurrentTime(seconds(*movie, 0.2));
    const size_t from = written();
    movie->play();
    ASSERT_TRUE(waitFor([&] { return seconds(movie->currentTime()) >= 1.0; }));
    const size_t seekAt = written();
    movie->setCurrentTime(seconds(*movie, 3.0));
    const double after = seconds(movie->currentTime());
    EXPECT_GE(after, 3.0);
    EXPECT_LT(after, 3.1) << "the clock moves at once";
    ASSERT_TRUE(waitForFrames(seekAt, 24000));
    const size_t to = written();
    movie->stop();
    const StereoSound sound = captured(from, to, deviceRate());
    // Windows of 10 ms (four periods and more of either tone), moved 1 ms at a time.
    const size_t window = size_t(sound.sampleRate / 100);
    const size_t hop = size_t(sound.sampleRate / 1000);
    const long heard = rz::test::onsetOfFrequency(sound.left, sound.sampleRate, seekAt - from, 660,
                                                  5, window, hop);
    ASSERT_GE(heard, 0) << "the new place is never heard";
    // "At once" to a listener: well inside 100 ms (the old place would go on for as long as the
    // stretcher and the device hold it).
    EXPECT_LT(double(heard - long(seekAt - from)) / sound.sampleRate, 0.1);
    const double before = rz::test::frequencyHz(
        sound.slice(0, seekAt - from - size_t(sound.sampleRate / 4), size_t(sound.sampleRate / 5)),
        sound.sampleRate);
    EXPECT_NEAR(before, 440, 1) << "the old place before the seek";
}

// A track far longer than what is decoded ahead: a seek into its last minute, just after it
// opened, is what the device gets first, the decoding started there and not at the beginning.
// (How soon is a figure of the benchmarks.)
TEST_F(SoundTest, ASeekNearTheEndOfALongTrackJustOpenedIsWhatIsHeard) {
    // Ten minutes: 440 Hz, then 15 s of 660 Hz, then 30 s of 880 Hz.
    const std::string path = fixture("long.mp3");
    rz::test::ffmpeg({"-f", "lavfi", "-i", "sine=f=440:r=44100:d=555", "-f", "lavfi", "-i",
                      "sine=f=660:r=44100:d=15", "-f", "lavfi", "-i", "sine=f=880:r=44100:d=30",
                      "-filter_complex", "[0][1][2]concat=n=3:v=0:a=1", "-b:a", "64k", path});
    auto movie = open(path);
    ASSERT_TRUE(movie);
    movie->setCurrentTime(seconds(*movie, 560.0));
    const size_t from = written();
    movie->play();
    ASSERT_TRUE(waitFor([&] { return seconds(movie->currentTime()) >= 560.5; }));
    const size_t to = written();
    movie->stop();
    const StereoSound sound = captured(from, to, deviceRate());
    // The first sound of any kind, then a fifth of a second of it.
    size_t onset = 0;
    while (onset < sound.frames() && std::abs(sound.left[onset]) < 1e-3f) {
        ++onset;
    }
    const size_t span = size_t(sound.sampleRate / 5);
    ASSERT_LE(onset + span, sound.frames()) << "the place sought is never heard";
    EXPECT_NEAR(rz::test::frequencyHz(sound.slice(0, onset, span), sound.sampleRate), 660, 1);
}

}  // namespace
