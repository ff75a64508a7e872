// The level meters fed by a track that plays.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QTest>

#include "support/interface_fixture.h"
#include "support/media_fixtures.h"
#include "ui/float_slider.h"
#include "ui/level_indicator.h"
#include "ui/meter_view.h"
#include "ui/run_loop_mode.h"

namespace {

using rz::test::InterfaceTest;

class LevelMeters : public InterfaceTest {
protected:
    bool anySegmentLit() const {
        for (const rz::LevelIndicator* segment : c().mArray) {
            if (segment->doubleValue() > 0.0) {
                return true;
            }
        }
        return false;
    }

    rz::test::TempDir media_;
};

TEST_F(LevelMeters, TheFirstLoadStartsThemAndThePlayingTrackLightsThem) {
    rz::test::makeTone(media_.file("tone.wav"), 440, 5.0, 44100, 2, 0.8);
    start();
    EXPECT_FALSE(c().audioLevelIndicatorsState);
    EXPECT_EQ(c().mTimer, nullptr);  // no track yet, no meter timer

    c().isPlaying = true;
    c().loadFile(QString::fromStdString(media_.file("tone.wav")), true);
    ASSERT_NE(c().qtMovie, nullptr);
    EXPECT_TRUE(c().audioLevelIndicatorsState);
    ASSERT_NE(c().mTimer, nullptr);
    EXPECT_EQ(c().mTimer->interval(), 100);
    QTimer* const first = c().mTimer;

    // A tone at 0.8 of full scale shows within a few readings; the deadline leaves room for a
    // slow start of the output.
    EXPECT_TRUE(QTest::qWaitFor([this] { return anySegmentLit(); }, 10000));
    EXPECT_TRUE(QTest::qWaitFor(
        [this] { return c().audioLevelLeft->text() != QLatin1String("dB"); }, 10000));
    bool isNumber = false;
    const double left = c().audioLevelLeft->text().toDouble(&isNumber);
    EXPECT_TRUE(isNumber) << c().audioLevelLeft->text().toStdString();
    EXPECT_LT(left, 0.0);    // below full scale, in dB
    EXPECT_GT(left, -20.0);  // a loud tone is not near silence

    // A pause empties the meters at once.
    c().pauseButton->click();
    EXPECT_FALSE(anySegmentLit());
    c().isPlaying = true;

    // Another load keeps the one timer.
    c().loadFile(QString::fromStdString(media_.file("tone.wav")), false);
    EXPECT_EQ(c().mTimer, first);

    c().switchAudioLevels(false);
    EXPECT_FALSE(c().audioLevelIndicatorsState);
    EXPECT_EQ(c().mTimer, nullptr);
    EXPECT_FALSE(anySegmentLit());
    c().switchAudioLevels(false);  // a second stop finds no timer
    EXPECT_FALSE(anySegmentLit());
}

TEST_F(LevelMeters, StayOffWhenTheSettingIsOff) {
    rz::test::makeTone(media_.file("tone.wav"), 440, 1.0);
    QSettings().setValue(QStringLiteral("AudioLevels"), false);
    start();
    c().loadFile(QString::fromStdString(media_.file("tone.wav")), true);
    EXPECT_FALSE(c().audioLevelIndicatorsState);
    EXPECT_EQ(c().mTimer, nullptr);
}

}  // namespace

namespace {

// The indicator of that tag in a meter view.
const rz::LevelIndicator* band(const rz::MeterView* view, int tag) {
    for (const rz::LevelIndicator* segment : view->findChildren<rz::LevelIndicator*>()) {
        if (segment->tag() == tag) {
            return segment;
        }
    }
    return nullptr;
}

TEST_F(LevelMeters, EachChannelsBandsLandOnItsViewLowBandAtTag3) {
    // 80 Hz on the left, 8 kHz on the right: the lowest band of the left channel and the
    // highest of the right carry the sound, the other bands only their skirts.
    rz::test::ffmpeg({"-f", "lavfi", "-i",
                      "aevalsrc=0.8*sin(2*PI*80*t)|0.8*sin(2*PI*8000*t):s=44100:d=6",
                      media_.file("split.wav")});
    start();
    c().isPlaying = true;
    c().loadFile(QString::fromStdString(media_.file("split.wav")), true);
    ASSERT_NE(c().qtMovie, nullptr);
    ASSERT_EQ(c().mArray.size(), 8);
    EXPECT_EQ(c().mArray[0], band(c().meterView1, 3));
    EXPECT_EQ(c().mArray[7], band(c().meterView2, 0));

    const auto loudest = [](const rz::MeterView* view) {
        int tag = -1;
        double most = 0.0;
        for (int t = 0; t < 4; ++t) {
            if (band(view, t)->doubleValue() > most) {
                most = band(view, t)->doubleValue();
                tag = t;
            }
        }
        return tag;
    };
    // A few readings in, both channels have shown their tone; the deadline leaves room for a
    // slow start of the output.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return loudest(c().meterView1) == 3 && loudest(c().meterView2) == 0; }, 10000))
        << "left loudest at tag " << loudest(c().meterView1) << ", right at tag "
        << loudest(c().meterView2);
    // Band levels are 0..1 and the indicators show them times 20.
    EXPECT_LE(band(c().meterView1, 3)->doubleValue(), 20.0);
    EXPECT_GT(band(c().meterView1, 3)->doubleValue(), 10.0);
}

TEST_F(LevelMeters, TheSettingSwitchesThemAndThePanelIsApart) {
    rz::test::makeTone(media_.file("tone.wav"), 440, 2.0);
    start();
    ASSERT_TRUE(c().prefs->value(QStringLiteral("AudioLevels")).toBool());
    const bool panelShown = c().audioLevelsPanel->isVisible();

    // Off, then on again without a track: nothing runs until a track is loaded.
    c().audioLevelsPref->click();
    EXPECT_FALSE(c().prefs->value(QStringLiteral("AudioLevels")).toBool());
    EXPECT_FALSE(c().audioLevelsPref->isChecked());
    c().audioLevelsPref->click();
    EXPECT_TRUE(c().prefs->value(QStringLiteral("AudioLevels")).toBool());
    EXPECT_TRUE(c().audioLevelsPref->isChecked());
    EXPECT_EQ(c().mTimer, nullptr);
    c().loadFile(QString::fromStdString(media_.file("tone.wav")), true);
    EXPECT_NE(c().mTimer, nullptr);

    // With a track, the setting starts and stops them at once.
    c().audioLevelsPref->click();
    EXPECT_EQ(c().mTimer, nullptr);
    EXPECT_FALSE(c().audioLevelIndicatorsState);
    c().audioLevelsPref->click();
    EXPECT_NE(c().mTimer, nullptr);
    EXPECT_TRUE(c().audioLevelIndicatorsState);

    // Showing and hiding the panel leaves the meters running.
    const auto* menu = c().mainWindow->findChild<QAction*>(QStringLiteral("actionLevelMeters"));
    ASSERT_NE(menu, nullptr);
    const_cast<QAction*>(menu)->trigger();
    EXPECT_EQ(c().audioLevelsPanel->isVisible(), !panelShown);
    const_cast<QAction*>(menu)->trigger();
    EXPECT_EQ(c().audioLevelsPanel->isVisible(), panelShown);
    EXPECT_TRUE(c().audioLevelIndicatorsState);
}

TEST_F(LevelMeters, KeepReadingWhileTheUserHoldsASlider) {
    rz::test::makeTone(media_.file("tone.wav"), 440, 8.0, 44100, 2, 0.8);
    start();
    c().isPlaying = true;
    c().loadFile(QString::fromStdString(media_.file("tone.wav")), true);
    ASSERT_TRUE(QTest::qWaitFor([this] { return anySegmentLit(); }, 10000));

    // The mouse held down on the gain slider's handle: the moment in which the timers of the
    // default mode pass their ticks.
    rz::FloatSlider* slider = c().gainSlider;
    const QPoint handle(int(slider->width() * slider->doubleValue()), slider->height() / 2);
    QTest::mousePress(slider, Qt::LeftButton, {}, handle);
    ASSERT_TRUE(rz::userIsTrackingOrModal());
    c().audioLevelLeft->setText(QStringLiteral("dB"));
    EXPECT_TRUE(QTest::qWaitFor(
        [this] { return c().audioLevelLeft->text() != QLatin1String("dB"); }, 10000));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, handle);
}

}  // namespace
