// A double-clicked song is heard: the real window, a real file, and what reached SDL's disk
// device, measured.

#include <gtest/gtest.h>

#include <cstdlib>

#include <QItemSelectionModel>
#include <QLabel>
#include <QMainWindow>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "media/sound/audio_output.h"
#include "support/interface_fixture.h"
#include "support/media_fixtures.h"
#include "support/sound_analysis.h"
#include "ui/float_slider.h"

namespace {

constexpr int kWaitMs = 60000;  // the whole track must play; generous under sanitizers
constexpr double kToneSeconds = 3.0;
constexpr double kToneHz = 440.0;

class Heard : public rz::test::InterfaceTest {
protected:
    Heard() {
        // Before the output first opens; each test program is its own process.
        ::setenv("SDL_AUDIODRIVER", "disk", 1);
        ::setenv("SDL_DISKAUDIOFILE", capture_.file("device.raw").c_str(), 1);
    }

    rz::test::TempDir capture_;
    rz::test::TempDir media_;
};

TEST_F(Heard, ADoubleClickedSongReachesTheDevice) {
    const std::string song = media_.file("song.m4a");
    rz::test::makeTone(song, kToneHz, kToneSeconds, 44100, 2, 0.5);
    start();
    c().loadFile(QString::fromStdString(song), true);
    c().qtMovie.reset();  // nothing loaded: the double-click must load it
    c().quickTimeMovie = nullptr;

    ASSERT_TRUE(QTest::qWaitForWindowExposed(c().mainWindow));
    QTableView* table = c().playList;
    const QRect row = table->visualRect(table->model()->index(0, 1));
    // Through the window, as the window system delivers it: two clicks make the double-click.
    const QPoint at = table->viewport()->mapTo(c().mainWindow, row.center());
    QTest::mouseDClick(c().mainWindow->windowHandle(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(c().isPlaying);
    ASSERT_NE(c().qtMovie, nullptr);

    // Half-way the time code and the slider move with it: the cue timer has shown a position
    // of 1.5 s or more (the text is fixed-width, so it compares as the times do).
    QString halfway;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            halfway = c().timecode->text();
            return halfway >= QStringLiteral("0:00:01.50");
        },
        kWaitMs))
        << halfway.toStdString();
    std::printf("time code half-way: %s, remaining %s\n", qPrintable(halfway),
                qPrintable(c().timeRemaining->text()));
    EXPECT_GT(c().cueSlider->doubleValue(), 0.0);

    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return c().movieTimer != nullptr && !c().movieTimer->isActive(); }, kWaitMs));
    EXPECT_EQ(c().timeRemaining->text(), QStringLiteral("00:00:00"));

    const int rate = rz::media::AudioOutput::instance().sampleRate();
    const rz::test::StereoSound sound = rz::test::readDiskAudio(capture_.file("device.raw"), rate);
    // The stretch that was heard: from the first sound to the last.
    constexpr float kSoundThreshold = 0.01F;  // far above the silence around the tone
    const long first = rz::test::firstSampleAbove(sound.left, 0, kSoundThreshold);
    ASSERT_GE(first, 0) << "nothing was heard";
    long last = static_cast<long>(sound.frames()) - 1;
    while (last > first && std::abs(sound.left[size_t(last)]) < kSoundThreshold) {
        --last;
    }
    const double heardSeconds = double(last - first) / rate;
    const std::vector<float> middle =
        sound.slice(0, size_t(first) + size_t(rate / 2), size_t(rate));
    const double hz = rz::test::frequencyHz(middle, rate);
    const double level = rz::test::rmsDb(middle);
    std::printf("device: %d Hz, %.3f s heard, %.2f Hz, %.2f dBFS\n", rate, heardSeconds, hz, level);
    // The encoder's priming and the fade at the ends shift the edges by a few milliseconds.
    EXPECT_NEAR(heardSeconds, kToneSeconds, 0.05);
    EXPECT_NEAR(hz, kToneHz, 0.5);  // a clean second of tone measures to well under a cent
    // A half-scale sine is -9.03 dBFS; the default gain of 0.5 halves it again (-6.02 dB).
    EXPECT_NEAR(level, -15.05, 1.0);
}

}  // namespace
