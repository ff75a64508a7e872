// The level meters fed by a track that plays.

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "support/interface_fixture.h"
#include "support/media_fixtures.h"
#include "ui/level_indicator.h"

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
