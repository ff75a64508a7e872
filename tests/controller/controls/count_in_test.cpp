// The count-in through the real window, heard at SDL's disk device: its clicks at their
// sample positions before each pass or only the first, and none of them in an export.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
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

constexpr int kDeadlineMs = 120000;  // for any one wait; generous for sanitizer builds
constexpr int kFileRate = 44100;
constexpr double kPassSeconds = 1.0;
constexpr int kTempo = 120;  // a click every half second
constexpr int kClicks = 4;
constexpr float kOnset = 0.02F;  // silence elsewhere: the clicks are all there is

class CountIn : public rz::test::InterfaceTest {
protected:
    static void SetUpTestSuite() { device_ = std::make_unique<rz::test::DiskDevice>(); }
    static void TearDownTestSuite() { device_.reset(); }

    void SetUp() override {
        start();
        ASSERT_TRUE(QDir().mkpath(home_.path() + QStringLiteral("/Desktop")));
        const std::string path = device_->file("silence.wav");
        rz::test::ffmpeg({"-f", "lavfi", "-i", "anullsrc=r=44100:cl=stereo", "-t", "3", "-c:a",
                          "pcm_f32le", path});
        c().loadFile(QString::fromStdString(path), true);
        ASSERT_NE(c().qtMovie, nullptr);
        c().playList->selectRow(0);
        mark(0.5, "markAButton");
        mark(0.5 + kPassSeconds, "markBButton");
        c().loopButton->click();
        ASSERT_TRUE(c().isLooping);
        c().countInClicksField->setValue(kClicks);
        c().countInTempoField->setValue(kTempo);
    }

    void mark(double seconds, const char* button) {
        seek(seconds);
        c().mainWindow->findChild<QAbstractButton*>(QString::fromLatin1(button))->click();
    }
    void seek(double seconds) {
        c().qtMovie->setCurrentTime(
            QTMakeTime(static_cast<int64_t>(seconds * kFileRate), kFileRate));
    }
    static int deviceRate() { return rz::media::AudioOutput::instance().sampleRate(); }
    static size_t beat() { return size_t(deviceRate() * 60 / kTempo); }

    // The next `seconds` of what the device is handed once the movie plays.
    rz::test::StereoSound play(double seconds) {
        const size_t from = device_->written();
        c().isPlaying = true;
        c().qtMovie->setRate(1.0F);
        const auto count = size_t(seconds * deviceRate());
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return device_->written() >= from + count; }, kDeadlineMs));
        return device_->captured(deviceRate(), from, count);
    }
    static std::vector<long> onsets(const std::vector<float>& left) {
        const auto skip = static_cast<size_t>(deviceRate() / 10);  // past a click's own swings
        return rz::test::onsetsAbove(left, kOnset, skip);
    }

    static std::unique_ptr<rz::test::DiskDevice> device_;
};

std::unique_ptr<rz::test::DiskDevice> CountIn::device_;

TEST_F(CountIn, ClicksBeforeEachPassFallOnTheBeatToTheFrame) {
    c().countInModeField->setCurrentIndex(1);  // clicks
    c().countInWhenField->setCurrentIndex(0);  // before each pass
    constexpr double kGap = 0.5;               // the rest after a pass, before its clicks
    c().countInGapField->setValue(kGap);
    seek(0.5 + kPassSeconds / 2);
    // At the start, half a pass, then at the wrap the gap and the clicks again, a pass, and
    // at the next wrap.
    const double group = kClicks * 60.0 / kTempo;
    const rz::test::StereoSound sound = play(3 * group + 2 * kGap + 1.5 * kPassSeconds + 0.2);
    const std::vector<long> heard = onsets(sound.left);
    ASSERT_EQ(heard.size(), size_t(3 * kClicks));
    for (size_t i = 0; i < heard.size(); ++i) {
        // The very first block of a voice glides its gain up from silence, which moves the first
        // click's onset by some frames; every later one is where it belongs.
        if (i % kClicks != 0 && i != 1) {
            // Within a count-in: a beat apart, to the frame.
            EXPECT_EQ(size_t(heard[i] - heard[i - 1]), beat()) << "click " << i;
        }
    }
    // From the last click to the first of the next count-in: its beat, the pass, the gap.
    const double between = double(heard[2 * kClicks] - heard[2 * kClicks - 1]) / deviceRate();
    EXPECT_NEAR(between, 60.0 / kTempo + kPassSeconds + kGap, 0.005 * kPassSeconds);
    // No gap before the first count-in of a start: its first click comes at once.
    EXPECT_LT(double(heard[0]) / deviceRate(), 0.05);
    std::printf("beat %zu frames at %d Hz; clicks at", beat(), deviceRate());
    for (const long at : heard) {
        std::printf(" %ld", at);
    }
    std::printf("\n");
}

TEST_F(CountIn, OnlyBeforeTheFirstPassThenTheLoopRunsOn) {
    c().countInModeField->setCurrentIndex(1);
    c().countInWhenField->setCurrentIndex(1);  // before the first pass only
    seek(0.5);
    const double group = kClicks * 60.0 / kTempo;
    const rz::test::StereoSound sound = play(group + 2.5 * kPassSeconds);
    const std::vector<long> heard = onsets(sound.left);
    ASSERT_EQ(heard.size(), size_t(kClicks));
    EXPECT_EQ(size_t(heard[kClicks - 1] - heard[1]), (kClicks - 2) * beat());
    EXPECT_GT(c().qtMovie->loopWraps(), 1U);  // the loop wrapped, with no count-in
}

TEST_F(CountIn, ASilentGapHoldsThePassBack) {
    c().countInModeField->setCurrentIndex(2);  // a silent gap
    c().countInGapField->setValue(1.5);
    seek(0.5);
    const rz::test::StereoSound sound = play(1.0);
    EXPECT_LT(rz::test::firstSampleAbove(sound.left, 0, kOnset), 0);  // no click in a gap
    // The clock stands still through the gap.
    EXPECT_LT(c().qtMovie->currentTime().timeValue, int64_t((0.5 + 0.2) * kFileRate));
    c().countInModeField->setCurrentIndex(0);
}

TEST_F(CountIn, AnExportHasNoClicks) {
    c().countInModeField->setCurrentIndex(1);
    const QString target = home_.path() + QStringLiteral("/Desktop/exported.wav");
    rz::test::answerModal<QFileDialog>([&](QFileDialog* panel) {
        auto* field = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(field, nullptr);
        field->setText(target);
        QMetaObject::invokeMethod(panel, "accept");
    });
    c().exportMovie(nullptr);
    ASSERT_TRUE(QFile::exists(target));
    const std::string raw = device_->file("exported.raw");
    rz::test::ffmpeg({"-i", target.toStdString(), "-f", "f32le", "-ac", "2", raw});
    const rz::test::StereoSound written = rz::test::readDiskAudio(raw, kFileRate);
    EXPECT_NEAR(written.seconds(), 3.0, 0.05);
    EXPECT_LT(rz::test::firstSampleAbove(written.left, 0, 1e-4F), 0);
}

TEST_F(CountIn, TheTapButtonSetsTheTempoWithinItsField) {
    QAbstractButton* tap = nullptr;
    for (QWidget* window : interface().windows()) {
        if (auto* found = window->findChild<QAbstractButton*>(QStringLiteral("tapTempoButton"))) {
            tap = found;
        }
    }
    ASSERT_NE(tap, nullptr);
    tap->click();
    EXPECT_EQ(c().countInTempoField->value(), kTempo);  // one tap is no tempo yet
    tap->click();                                       // at once: faster than the field goes
    EXPECT_EQ(c().countInTempoField->value(), c().countInTempoField->maximum());
}

TEST(TappedTempo, TheLastRunOfTapsCounts) {
    struct Case {
        QList<int64_t> taps;
        double tempo;
    };
    const Case cases[] = {
        {{}, 0.0},
        {{1000}, 0.0},
        {{0, 500}, 120.0},
        {{0, 500, 1000, 1500}, 120.0},
        {{0, 400, 1200, 1800}, 100.0},                  // the mean of the intervals
        {{0, 5000, 5600}, 100.0},                       // a pause starts over
        {{0, 100, 200, 1200, 2200, 3200, 4200}, 60.0},  // the last four intervals only
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.taps.size());
        EXPECT_NEAR(rz::tappedTempo(k.taps), k.tempo, 1e-9);
    }
}

}  // namespace
