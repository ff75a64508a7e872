// Faults of the sound output on the real window: no device at all, and a device that fails in
// the middle of playback. The movie keeps its clock, the window stays usable, the log says so
// once, and the next play after the device is back is heard on it. Each case runs in a process
// of its own (ctest runs them so), because the output is opened once per process.

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>

#include <QAbstractButton>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTableView>
#include <QTest>

#include "media/sound/audio_output.h"
#include "support/interface_fixture.h"
#include "support/media_fixtures.h"
#include "support/sound_analysis.h"
#include "support/standard_error_capture.h"

namespace {

using rz::media::AudioOutput;

constexpr int kWaitMs = 20000;       // any one wait; generous for sanitizer builds under load
constexpr double kToneSeconds = 20;  // never ends during a case

class DeviceFaults : public rz::test::InterfaceTest {
protected:
    void SetUp() override {
        ASSERT_FALSE(AudioOutput::instance().running()) << "run this case in a process of its own";
        rz::test::makeTone(media_.file("tone.wav"), 440, kToneSeconds);
    }
    ~DeviceFaults() override {
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        ::unsetenv("SDL_DISKAUDIOFILE");
    }

    // The tone, loaded and played from the play list as a user does.
    void playTone() {
        start();
        c().loadFile(QString::fromStdString(media_.file("tone.wav")), true);
        c().playList->selectionModel()->select(
            c().playList->model()->index(0, 0),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        c().playForwardButton->click();
        ASSERT_TRUE(c().isPlaying);
        ASSERT_NE(c().qtMovie, nullptr);
    }
    double seconds() const {
        return static_cast<double>(c().qtMovie->timeValue()) / c().qtMovie->timeScale();
    }
    // The movie's time and the time code both move on by half a second.
    void expectClockRuns() const {
        const double from = seconds();
        const QString shown = c().timecode->text();
        EXPECT_TRUE(QTest::qWaitFor([&] { return seconds() > from + 0.5; }, kWaitMs))
            << "the clock stands at " << seconds();
        EXPECT_TRUE(QTest::qWaitFor([&] { return c().timecode->text() != shown; }, kWaitMs));
    }
    // Pausing stops the clock: once the voice has taken the command (with its next block, which
    // a loaded machine may deliver late), the time stands still.
    void expectPauseHolds() const {
        c().pauseButton->click();
        EXPECT_FALSE(c().isPlaying);
        constexpr int kBlocksApartMs = 100;  // several blocks of any output
        double paused = seconds();
        for (int waited = 0; waited < kWaitMs; waited += kBlocksApartMs) {
            QTest::qWait(kBlocksApartMs);
            const double before = std::exchange(paused, seconds());
            if (before == paused) {
                break;
            }
        }
        QTest::qWait(300);
        EXPECT_EQ(seconds(), paused);
    }
    void playOn() const {
        c().playForwardButton->click();
        EXPECT_TRUE(c().isPlaying);
    }
    rz::test::TempDir media_;
};

TEST_F(DeviceFaults, WithoutAnOutputDeviceTheMoviePlaysOnItsClock) {
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    rz::test::StandardErrorCapture log;
    playTone();
    expectClockRuns();
    // The user is told why nothing is heard, once: not again at the next play.
    ASSERT_EQ(notices().size(), 1);
    EXPECT_EQ(notices()[0]->text(), QStringLiteral("No sound output was found."));
    EXPECT_FALSE(notices()[0]->isModal());
    expectPauseHolds();
    playOn();
    expectClockRuns();
    EXPECT_EQ(notices().size(), 1);
    c().skip10(nullptr);
    EXPECT_GT(seconds(), 10);
    EXPECT_FALSE(AudioOutput::instance().hasDevice());
    EXPECT_EQ(log.count(QStringLiteral("audio output:")), 1) << log.text();
}

// SDL's disk driver reports its device lost when a write fails: here when the small file
// system it writes to is full, a fraction of a second into the tone.
TEST_F(DeviceFaults, AnOutputThatFailsMidPlayIsLeftAndUsedAgainWhenBack) {
    const std::string full = media_.file("full");
    std::filesystem::create_directory(full);
    if (::mount("tmpfs", full.c_str(), "tmpfs", 0, "size=64k") != 0) {
        GTEST_SKIP() << "a 64 KiB tmpfs for the device to fill cannot be mounted ("
                     << std::strerror(errno) << "); this case needs root";
    }
    struct Unmount {
        std::string path;
        ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
    } unmount{full};
    const std::string failing = full + "/device.raw";
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", failing.c_str(), 1);
    ::unsetenv("SDL_DISKAUDIODELAY");  // the driver's own delay keeps real time

    rz::test::StandardErrorCapture log;
    const QString lost = QStringLiteral("audio output: the sound device went away");
    playTone();
    EXPECT_TRUE(QTest::qWaitFor([&] { return log.count(lost) > 0; }, kWaitMs));
    EXPECT_GT(std::filesystem::file_size(failing), 0u) << "the device failed before it played";
    expectClockRuns();
    expectPauseHolds();

    // Back: the next play opens the device again, and the tone reaches it.
    const std::string back = media_.file("back.raw");
    ::setenv("SDL_DISKAUDIOFILE", back.c_str(), 1);
    playOn();
    expectClockRuns();
    EXPECT_TRUE(AudioOutput::instance().hasDevice());
    const int rate = AudioOutput::instance().sampleRate();
    const size_t halfSecond = size_t(rate) * 2 * sizeof(float) / 2;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return std::filesystem::exists(back) && std::filesystem::file_size(back) > halfSecond;
        },
        kWaitMs));
    const rz::test::StereoSound heard = rz::test::readDiskAudio(back, rate);
    EXPECT_NEAR(rz::test::frequencyHz(heard.left, rate), 440, 2);
    // A sine at half of full scale, at the player's gain.
    const double expectedDb = 20 * std::log10(0.5 * c().gain / std::sqrt(2.0));
    EXPECT_NEAR(rz::test::rmsDb(heard.left), expectedDb, 1.0);

    EXPECT_EQ(log.count(QStringLiteral("audio output:")), 1) << log.text();
    EXPECT_EQ(log.count(lost), 1) << log.text();
}

}  // namespace
