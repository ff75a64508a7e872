// The speed trainer through the real window, heard at SDL's disk device: every pass of the A-B
// loop is as long as its speed makes it, the speed stepping at the wraps only.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

#include <QAbstractButton>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMainWindow>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

#include "controls/value_rules.h"
#include "media/sound/audio_output.h"
#include "support/disk_device.h"
#include "support/interface_fixture.h"
#include "support/media_fixtures.h"
#include "support/sound_analysis.h"

using rz::media::QTMakeTime;

namespace {

constexpr int kDeadlineMs = 120000;  // for the whole run; generous for sanitizer builds
constexpr int kFileRate = 44100;
constexpr double kPassSeconds = 1.0;  // from A to B at normal speed
constexpr float kOnset = 0.1F;        // far above the silence, well below the burst

class SpeedTrainer : public rz::test::InterfaceTest {
protected:
    static void SetUpTestSuite() { device_ = std::make_unique<rz::test::DiskDevice>(); }
    static void TearDownTestSuite() { device_.reset(); }

    void SetUp() override {
        start();
        // Silence with a 30 ms burst at A: each pass is heard from the burst's onset.
        const std::string path = device_->file("bursts.wav");
        rz::test::ffmpeg({"-f", "lavfi", "-i",
                          "aevalsrc=0.8*sin(2*PI*1000*t)*between(t\\,1\\,1.03)|"
                          "0.8*sin(2*PI*1000*t)*between(t\\,1\\,1.03):s=44100:d=4",
                          "-c:a", "pcm_f32le", path});
        c().loadFile(QString::fromStdString(path), true);
        ASSERT_NE(c().qtMovie, nullptr);
        c().playList->selectRow(0);
        mark(1.0, "markAButton");
        mark(1.0 + kPassSeconds, "markBButton");
        // Played from the middle: the first burst heard is a wrap's, clear of the stretcher's
        // start, which smears the first few milliseconds of what it plays.
        seek(1.0 + kPassSeconds / 2);
    }

    void mark(double seconds, const char* button) {
        seek(seconds);
        c().mainWindow->findChild<QAbstractButton*>(QString::fromLatin1(button))->click();
    }
    void seek(double seconds) {
        c().qtMovie->setCurrentTime(
            QTMakeTime(static_cast<int64_t>(seconds * kFileRate), kFileRate));
    }
    void setTrainer(int start, int step, int passes, int target) {
        c().trainerStartField->setValue(start);
        c().trainerStepField->setValue(step);
        c().trainerPassesField->setValue(passes);
        c().trainerTargetField->setValue(target);
    }
    static int deviceRate() { return rz::media::AudioOutput::instance().sampleRate(); }

    // The frames at which each burst is first heard.
    static std::vector<long> onsets(const std::vector<float>& left) {
        const auto skip = static_cast<size_t>(deviceRate() / 2);  // past the burst's own swings
        return rz::test::onsetsAbove(left, kOnset, skip);
    }

    static std::unique_ptr<rz::test::DiskDevice> device_;
};

std::unique_ptr<rz::test::DiskDevice> SpeedTrainer::device_;

TEST_F(SpeedTrainer, EachPassLastsAsItsSpeedSays) {
    setTrainer(65, 5, 1, 100);
    c().trainerButton->click();  // turns the loop on too
    ASSERT_TRUE(c().isTraining);
    ASSERT_TRUE(c().isLooping);
    EXPECT_EQ(c().rate, 0.65F);
    const size_t from = device_->written();
    c().isPlaying = true;
    c().qtMovie->setRate(c().rate);

    // Start plays from A: eight whole passes from 65 % to 100 %, and one more at 100 %.
    const std::vector<double> speeds = {0.65, 0.70, 0.75, 0.80, 0.85, 0.90, 0.95, 1.00, 1.00};
    double seconds = 0.5;
    for (const double speed : speeds) {
        seconds += kPassSeconds / speed;
    }
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return device_->written() >= from + size_t(seconds * deviceRate()); }, kDeadlineMs));
    const rz::test::StereoSound sound =
        device_->captured(deviceRate(), from, size_t(seconds * deviceRate()));
    const std::vector<long> heard = onsets(sound.left);
    ASSERT_GE(heard.size(), speeds.size() + 1);
    std::printf("first burst heard %.4f s after the start\n", double(heard[0]) / deviceRate());
    // From the first wrap on: the first burst, at A, is smeared by the stretcher's start.
    for (size_t pass = 1; pass < speeds.size(); ++pass) {
        const double length = double(heard[pass + 1] - heard[pass]) / deviceRate();
        const double expected = kPassSeconds / speeds[pass];
        std::printf("pass %zu at %3.0f %%: %.4f s heard, %.4f s expected (%+.3f %%)\n", pass + 1,
                    speeds[pass] * 100, length, expected, (length / expected - 1) * 100);
        EXPECT_NEAR(length / expected, 1.0, 0.005) << "pass " << pass + 1;
    }
    EXPECT_EQ(c().rate, 1.0F);
    EXPECT_EQ(c().speedResetButton->text(), QStringLiteral("1.00"));
    EXPECT_EQ(c().trainerSpeed->text(), QStringLiteral("100 %"));
    EXPECT_TRUE(c().trainerPass->text().startsWith(QStringLiteral("Pass ")));

    // Turning the loop off ends the training and leaves the speed as it is.
    c().loopButton->click();
    EXPECT_FALSE(c().isTraining);
    EXPECT_EQ(c().rate, 1.0F);
    EXPECT_EQ(c().trainerButton->text(), QStringLiteral("Start"));
}

TEST_F(SpeedTrainer, StoppingTheTrainerKeepsTheSpeedAndTheLoop) {
    setTrainer(60, 10, 2, 90);
    c().trainerButton->click();
    EXPECT_EQ(c().rate, 0.6F);
    c().isPlaying = true;
    c().qtMovie->setRate(c().rate);
    // Two passes at 60 %, then 70 %: stopped there, it stays.
    ASSERT_TRUE(QTest::qWaitFor([&] { return c().rate == 0.7F; }, kDeadlineMs));
    EXPECT_EQ(c().trainerPass->text(), QStringLiteral("Pass 3"));
    c().trainerButton->click();
    EXPECT_FALSE(c().isTraining);
    EXPECT_TRUE(c().isLooping);
    const uint64_t wraps = c().qtMovie->loopWraps();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return c().qtMovie->loopWraps() >= wraps + 2; }, kDeadlineMs));
    EXPECT_EQ(c().rate, 0.7F);
    EXPECT_EQ(c().qtMovie->rate(), 0.7F);
}

class SpeedTrainerStart : public SpeedTrainer, public testing::WithParamInterface<bool> {};

TEST_P(SpeedTrainerStart, PlaysFromAWithTheWholeCountIn) {
    setTrainer(80, 5, 1, 100);
    c().countInModeField->setCurrentIndex(1);  // clicks
    c().countInClicksField->setValue(4);
    c().countInTempoField->setValue(120);  // a click every half second
    if (GetParam()) {
        c().playForward(nullptr);  // already playing, in the middle of the track
        ASSERT_TRUE(QTest::qWaitFor([&] { return c().qtMovie->timeValue() > 0; }, kDeadlineMs));
    }
    const size_t from = device_->written();
    c().trainerButton->click();  // and no Play after it
    ASSERT_TRUE(c().isTraining);
    EXPECT_TRUE(c().isPlaying);
    const double seconds = 4 * 0.5 + 0.5;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return device_->written() >= from + size_t(seconds * deviceRate()); }, kDeadlineMs));
    const rz::test::StereoSound sound =
        device_->captured(deviceRate(), from, size_t(seconds * deviceRate()));
    // Four clicks a beat apart, then the burst at A a beat after the last. The very first
    // block of a voice glides its gain up from silence, which softens the first click: the
    // threshold is low, and silence is all there is besides.
    constexpr float kClickOnset = 0.02F;
    const std::vector<long> heard =
        rz::test::onsetsAbove(sound.left, kClickOnset, size_t(deviceRate() / 10));
    EXPECT_LT(double(heard.at(0)) / deviceRate(), 0.1);  // the first click at once
    ASSERT_GE(heard.size(), 5U);
    const double beat = 0.5 * deviceRate();
    for (size_t i = 1; i < 5; ++i) {
        EXPECT_NEAR(double(heard[i] - heard[i - 1]), beat, 0.02 * deviceRate()) << "onset " << i;
    }
    c().trainerButton->click();
    c().pause(nullptr);
}

INSTANTIATE_TEST_SUITE_P(StoppedOrPlaying, SpeedTrainerStart, testing::Bool());

TEST_F(SpeedTrainer, ItsFieldsAreKeptForTheNextStart) {
    setTrainer(55, 3, 4, 95);
    c().countInModeField->setCurrentIndex(2);
    c().countInWhenField->setCurrentIndex(1);
    c().countInClicksField->setValue(6);
    c().countInTempoField->setValue(90);
    c().countInGapField->setValue(3.5);
    stop();
    start();
    EXPECT_EQ(c().trainerStartField->value(), 55);
    EXPECT_EQ(c().trainerStepField->value(), 3);
    EXPECT_EQ(c().trainerPassesField->value(), 4);
    EXPECT_EQ(c().trainerTargetField->value(), 95);
    EXPECT_EQ(c().countInModeField->currentIndex(), 2);
    EXPECT_EQ(c().countInWhenField->currentIndex(), 1);
    EXPECT_EQ(c().countInClicksField->value(), 6);
    EXPECT_EQ(c().countInTempoField->value(), 90);
    EXPECT_DOUBLE_EQ(c().countInGapField->value(), 3.5);
}

TEST(TrainerSpeed, StepsTowardTheTargetAndStopsThere) {
    struct Case {
        double start, step;
        int passes;
        double target;
        int64_t pass;
        float speed;
    };
    const Case cases[] = {
        {0.7, 0.05, 2, 1.0, 1, 0.7F},  {0.7, 0.05, 2, 1.0, 2, 0.7F},
        {0.7, 0.05, 2, 1.0, 3, 0.75F}, {0.7, 0.05, 2, 1.0, 13, 1.0F},
        {0.7, 0.05, 2, 1.0, 99, 1.0F}, {0.7, 0.3, 1, 0.8, 2, 0.8F},  // not past the target
        {1.2, 0.1, 1, 0.9, 2, 1.1F},                                 // down toward a slower target
        {0.4, 0.1, 1, 0.2, 3, 0.35F},                                // never into the dead zone
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.pass);
        EXPECT_EQ(rz::trainerSpeed(k.start, k.step, k.passes, k.target, k.pass), k.speed);
    }
}

}  // namespace
