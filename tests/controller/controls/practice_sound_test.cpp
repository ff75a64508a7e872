// What the practice controls do to the sound, heard where it leaves the program: real files
// made by ffmpeg, the real window and movie, and SDL's disk driver writing every block the
// device is handed to a file, which is read back and measured.
//
// The driver writes one file for the life of the process, so each case notes how much of it
// there was when it started something and reads what came after.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include <QAbstractButton>
#include <QMainWindow>
#include <QTableView>
#include <QTest>

#include "media/sound/audio_output.h"
#include "support/disk_device.h"
#include "support/interface_fixture.h"
#include "support/media_fixtures.h"
#include "support/sound_analysis.h"

using rz::media::QTMakeTime;
using rz::media::QTTime;

namespace {

using rz::test::StereoSound;

constexpr int kDeadlineMs = 60000;  // for any one wait; generous for sanitizer builds under load
constexpr int kFileRate = 44100;

class PracticeSound : public rz::test::InterfaceTest {
protected:
    static void SetUpTestSuite() { device_ = std::make_unique<rz::test::DiskDevice>(); }
    static void TearDownTestSuite() { device_.reset(); }

    void SetUp() override { start(); }

    void load(const std::string& name) {
        c().loadFile(QString::fromStdString(fixture(name)), true);
        ASSERT_NE(c().qtMovie, nullptr);
        c().playList->selectRow(0);
    }
    QAbstractButton* button(const char* name) const {
        return c().mainWindow->findChild<QAbstractButton*>(QString::fromLatin1(name));
    }
    // Playing, as the transport leaves it.
    void play() {
        c().isPlaying = true;
        c().qtMovie->setRate(c().rate);
    }
    double clock() const {
        const QTTime now = c().qtMovie->currentTime();
        return double(now.timeValue) / now.timeScale;
    }
    void seekTo(double seconds) const {
        c().qtMovie->setCurrentTime(
            QTMakeTime(static_cast<int64_t>(seconds * kFileRate), kFileRate));
    }

    static size_t written() { return device_->written(); }
    static int deviceRate() { return rz::media::AudioOutput::instance().sampleRate(); }
    static size_t frames(double seconds) { return size_t(seconds * deviceRate()); }
    // Until the device has been handed `count` more frames than at `from`; the window's events
    // go on meanwhile.
    static bool waitForFrames(size_t from, size_t count) {
        return QTest::qWaitFor([&] { return written() >= from + count; }, kDeadlineMs);
    }
    static StereoSound captured(size_t from, size_t to) {
        return device_->captured(deviceRate(), from, to - from);
    }
    // The next `seconds` of sound, once the device has been handed them.
    static StereoSound next(double seconds) {
        const size_t from = written();
        EXPECT_TRUE(waitForFrames(from, frames(seconds))) << "the device stopped writing";
        return captured(from, from + frames(seconds));
    }

    static std::string fixture(const std::string& name) { return device_->file(name); }

    static std::unique_ptr<rz::test::DiskDevice> device_;
};

std::unique_ptr<rz::test::DiskDevice> PracticeSound::device_;

TEST_F(PracticeSound, ALoopFromAToBRepeatsWithoutAGap) {
    // 441 Hz at 44100 a second is exactly 100 samples a period, so a passage of a whole second
    // joins its end to its start in phase: any step at the seam is the player's.
    rz::test::makeTone(fixture("tone.wav"), 441, 4.0, kFileRate);
    load("tone.wav");
    seekTo(1.0);
    button("markAButton")->click();
    seekTo(2.0);
    button("markBButton")->click();
    c().loopButton->click();
    ASSERT_TRUE(c().isLooping);
    seekTo(1.0);
    play();

    // Three and a half passages, watching the clock: it never leaves the passage and wraps.
    const size_t from = written();
    int wraps = 0;
    double last = clock();
    double lowest = last;
    double highest = last;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const double now = clock();
            wraps += now < last - 0.5 ? 1 : 0;
            lowest = std::min(lowest, now);
            highest = std::max(highest, now);
            last = now;
            return written() >= from + frames(3.5);
        },
        kDeadlineMs));
    const size_t to = written();
    EXPECT_GE(wraps, 2);
    // The clock is read between blocks of the device; a block is a few ms.
    EXPECT_GE(lowest, 1.0 - 0.01);
    EXPECT_LE(highest, 2.0 + 0.01);

    const StereoSound sound = captured(from, to);
    ASSERT_GE(sound.seconds(), 3.4);
    // From a tenth of a second in, clear of the start: the tone never breaks off (a gap of
    // even a millisecond would show as a quiet run of 40 samples; a sine at 0.5 crosses
    // below 0.02 for about one sample each half period)...
    const auto left = sound.slice(0, frames(0.1), sound.frames());
    RecordProperty("wraps", wraps);
    RecordProperty("longestQuietRun", std::to_string(rz::test::longestQuietRun(left, 0.02F)));
    RecordProperty("stepRatio", std::to_string(rz::test::largestStep(left).ratio()));
    EXPECT_LT(rz::test::longestQuietRun(left, 0.02F), 8U);
    // ...and has no step larger than its own (a click at the seam is several times larger).
    EXPECT_LT(rz::test::largestStep(left).ratio(), 1.3);
    EXPECT_NEAR(rz::test::frequencyHz(left, sound.sampleRate), 441.0, 0.5);
}

TEST_F(PracticeSound, HalfSpeedKeepsThePitch) {
    rz::test::makeTone(fixture("a440.wav"), 440, 8.0, kFileRate);
    load("a440.wav");
    c().isPlaying = true;
    button("speed05Button")->click();  // playing: the movie takes the new rate at once
    ASSERT_EQ(c().qtMovie->rate(), 0.5F);
    next(0.3);  // clear of the stretcher's start

    // The disk driver renders several times faster than real time, so the device may have
    // been handed more blocks by the time this thread reads the clock: the sound heard is
    // counted by what the device had at each reading, not by what was waited for.
    const size_t fromFrame = written();
    const double startClock = clock();
    ASSERT_TRUE(waitForFrames(fromFrame, frames(3.0))) << "the device stopped writing";
    const double advanced = clock() - startClock;
    const double heard = double(written() - fromFrame) / deviceRate();
    const StereoSound sound = captured(fromFrame, fromFrame + frames(3.0));
    // Three seconds heard move the track on by one and a half; a block read late either side
    // costs ~11 ms, and 5 % still tells 0.5x from 0.45x or 0.55x.
    EXPECT_NEAR(advanced / heard, 0.5, 0.5 * 0.05);
    // The stretcher keeps the pitch to within a cent.
    const double hz = rz::test::frequencyHz(sound.left, sound.sampleRate);
    RecordProperty("speed", std::to_string(advanced / heard));
    RecordProperty("hz", std::to_string(hz));
    EXPECT_NEAR(rz::test::centsBetween(440.0, hz), 0.0, 1.0) << hz << " Hz";
}

TEST_F(PracticeSound, TwoSemitonesDownTurnA440IntoG392) {
    rz::test::makeTone(fixture("a440.wav"), 440, 4.0, kFileRate);
    load("a440.wav");
    button("semiToneDownButton")->click();
    button("semiToneDownButton")->click();
    ASSERT_EQ(c().pitch, -200.0F);
    play();
    next(0.3);
    const StereoSound sound = next(1.5);
    const double hz = rz::test::frequencyHz(sound.left, sound.sampleRate);
    RecordProperty("hz", std::to_string(hz));
    EXPECT_NEAR(hz, 440.0 * std::pow(2.0, -200.0 / 1200.0), 0.25) << hz << " Hz";  // 392.00
    EXPECT_NEAR(rz::test::frequencyHz(sound.right, sound.sampleRate), hz, 0.01);
}

TEST_F(PracticeSound, BassAndTrebleShapeTheirEnds) {
    struct Case {
        double hz;
        const char* button;
        double lowestDb;  // the shelves are 12 dB; at these tones they are nearly all there
        double highestDb;
    };
    const Case cases[] = {{80.0, "bassMaxButton", 9.0, 12.5},
                          {8000.0, "trebleMinButton", -12.5, -9.0},
                          {1000.0, "bassMaxButton", -1.5, 1.5}};  // the middle stays
    for (const Case& k : cases) {
        SCOPED_TRACE(k.button + std::string(" at ") + std::to_string(k.hz));
        const std::string name = "tone" + std::to_string(int(k.hz)) + ".wav";
        rz::test::makeTone(fixture(name), k.hz, 6.0, kFileRate);
        load(name);
        button("resetAudioButton")->click();
        play();
        next(0.3);
        const double flat = rz::test::rmsDb(next(0.5).left);
        button(k.button)->click();
        next(0.3);  // the filters change within a block; the device holds a few more
        const double shaped = rz::test::rmsDb(next(0.5).left);
        RecordProperty(name + "." + k.button, std::to_string(shaped - flat));
        EXPECT_GE(shaped - flat, k.lowestDb) << flat << " dB became " << shaped << " dB";
        EXPECT_LE(shaped - flat, k.highestDb) << flat << " dB became " << shaped << " dB";
        c().qtMovie->stop();
    }
}

}  // namespace
