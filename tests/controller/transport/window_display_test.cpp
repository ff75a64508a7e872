// What the real window shows of a playing track, as it stands on the (offscreen) screen: the
// window repaints only what a tick changed, so the screen is compared with a full fresh
// drawing of the window; a repaint left out shows as a stale time code, slider handle, meter
// or playhead. A seek while paused shows at once, with no tick in between.

#include <gtest/gtest.h>

#include <cmath>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QPixmap>
#include <QScreen>
#include <QTest>

#include "media/peaks/peaks.h"
#include "support/interface_fixture.h"
#include "support/media_fixtures.h"
#include "ui/float_slider.h"
#include "ui/level_indicator.h"
#include "view/practice_view.h"
#include "view/waveform_lane.h"

namespace {

using rz::test::InterfaceTest;

constexpr int kWaitMs = 20000;  // any one wait; generous for sanitizer builds under load
constexpr int kRate = 44100;

class WindowDisplay : public InterfaceTest {
protected:
    void SetUp() override {
        // A minute across the view and the slider: at 1x the playhead and the handle move a
        // pixel in some ticks and stand in others.
        rz::test::makeTone(media_.file("tone.wav"), 440, 60.0, kRate, 2, 0.8);
        start();
        c().loadFile(QString::fromStdString(media_.file("tone.wav")), true);
        ASSERT_NE(c().qtMovie, nullptr);
        ASSERT_TRUE(c().waveformPanel->isVisible());
        ASSERT_TRUE(c().audioLevelsPanel->isVisible());
        // The outline fills in as it is built and the view draws it at its next tick, and the
        // beat lane shows while the track is analysed; what is measured here is the playing,
        // over a whole outline and a finished analysis already on the screen.
        ASSERT_TRUE(QTest::qWaitFor(
            [this] {
                const auto peaks = c().qtMovie->peaks();
                return peaks != nullptr && peaks->isComplete() && !c().trackBeats->analysing() &&
                       stalePixels(c().mainWindow) == 0;
            },
            kWaitMs));
    }

    // The window as the screen holds it, and as a full drawing of it now makes it.
    static QImage onScreen(QWidget* window) {
        return window->screen()
            ->grabWindow(window->winId(), 0, 0, window->width(), window->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    static QImage drawnAfresh(QWidget* window) {
        return window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    // The repaints asked for so far reach the screen; no timer fires meanwhile.
    static void flushRepaints() { QCoreApplication::sendPostedEvents(); }

    // Every pixel that differs between the screen and a fresh drawing of the window, counted.
    static int stalePixels(QWidget* window) {
        flushRepaints();
        const QImage screen = onScreen(window);
        const QImage fresh = drawnAfresh(window);
        if (screen.size() != fresh.size()) {
            return screen.width() * screen.height();
        }
        int stale = 0;
        for (int y = 0; y < screen.height(); ++y) {
            const auto* a = reinterpret_cast<const QRgb*>(screen.constScanLine(y));
            const auto* b = reinterpret_cast<const QRgb*>(fresh.constScanLine(y));
            for (int x = 0; x < screen.width(); ++x) {
                stale += a[x] != b[x] ? 1 : 0;
            }
        }
        return stale;
    }

    double seconds() const {
        const auto t = c().qtMovie->currentTime();
        return double(t.timeValue) / t.timeScale;
    }

    bool anySegmentLit() const {
        for (const rz::LevelIndicator* segment : c().mArray) {
            if (segment->doubleValue() > 0.0) {
                return true;
            }
        }
        return false;
    }

    // Whether the screen shows the playhead's line in `column` of the waveform.
    bool playheadShownAt(int column) const {
        const rz::WaveformLane& lane = *c().practiceView->waveformLane();
        const QPoint at = lane.mapTo(c().mainWindow, QPoint(column, 1));
        const QImage screen = onScreen(c().mainWindow);
        return screen.pixel(at) == lane.colours().playhead.rgb();
    }

    rz::test::TempDir media_;
};

TEST_F(WindowDisplay, PlayingTheScreenKeepsUpWithTheTimeCodeTheSliderTheMetersAndThePlayhead) {
    c().playForward(nullptr);
    ASSERT_TRUE(QTest::qWaitFor([this] { return anySegmentLit(); }, kWaitMs));
    const QString firstText = c().timecode->text();
    const double firstSlider = c().cueSlider->doubleValue();
    const double firstColumn = c().practiceView->range().xOf(seconds() * kRate);
    // Each tick of the time code, the screen shows what the widgets now hold.
    for (int tick = 0; tick < 20; ++tick) {
        const QString before = c().timecode->text();
        ASSERT_TRUE(QTest::qWaitFor([&] { return c().timecode->text() != before; }, kWaitMs));
        EXPECT_EQ(stalePixels(c().mainWindow), 0) << "at " << seconds() << " s";
        EXPECT_EQ(stalePixels(c().audioLevelsPanel), 0) << "at " << seconds() << " s";
    }
    EXPECT_NE(c().timecode->text(), firstText);
    EXPECT_GT(c().cueSlider->doubleValue(), firstSlider);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return c().practiceView->range().xOf(seconds() * kRate) > firstColumn + 2 &&
                   stalePixels(c().mainWindow) == 0;
        },
        kWaitMs));
}

TEST_F(WindowDisplay, PausedASeekShowsAtOnceAndPlayMovesTheTimeCodeAgain) {
    c().playForward(nullptr);
    ASSERT_TRUE(QTest::qWaitFor([this] { return seconds() > 0.5; }, kWaitMs));
    c().pause(nullptr);
    EXPECT_EQ(stalePixels(c().mainWindow), 0);
    EXPECT_EQ(stalePixels(c().audioLevelsPanel), 0);  // the meters emptied on the screen too

    // Ten seconds on, by the skip button: the time code, the slider and the playhead are there
    // before any timer could tick.
    const double before = seconds();
    c().skip10(nullptr);
    flushRepaints();
    EXPECT_NEAR(seconds(), before + 10, 0.01);
    EXPECT_TRUE(c().timecode->text().startsWith(QStringLiteral("0:00:1")))
        << c().timecode->text().toStdString();
    EXPECT_NEAR(c().cueSlider->doubleValue(), seconds() * kRate, 1);
    EXPECT_TRUE(playheadShownAt(
        static_cast<int>(std::lround(c().practiceView->range().xOf(seconds() * kRate)))));
    EXPECT_EQ(stalePixels(c().mainWindow), 0);

    // Playing again moves the time code from where the seek left it.
    const QString standing = c().timecode->text();
    c().playForward(nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return c().timecode->text() != standing; }, kWaitMs));
}

}  // namespace
