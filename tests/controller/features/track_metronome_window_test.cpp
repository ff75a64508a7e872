// The metronome and the count-in through the real window, offscreen: Controls > Metronome (and
// its key) switches the clicks for every track and is remembered, and a track with a grid
// counts a bar in at its own tempo, as fast as it plays.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <QAction>
#include <QMainWindow>
#include <QSettings>
#include <QTest>

#include "support/beat_fixtures.h"
#include "support/interface_fixture.h"
#include "support/media_fixtures.h"

namespace {

constexpr int kDeadlineMs = 60000;  // for any one wait; generous for sanitizer builds under load

class TrackMetronomeWindow : public rz::test::InterfaceTest {
protected:
    void SetUp() override { start(); }

    void loadAnalysed(const std::string& path) {
        c().loadFile(QString::fromStdString(path), true);
        ASSERT_NE(c().qtMovie, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([this] { return !c().trackBeats->analysing(); }, kDeadlineMs));
    }
    QAction* action(const char* name) const {
        return c().mainWindow->findChild<QAction*>(QString::fromLatin1(name));
    }

    rz::test::TempDir dir_;
};

TEST_F(TrackMetronomeWindow, TheMenuItemSwitchesItAndItIsRemembered) {
    QAction* item = action("metronomeMenuItem");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->shortcut(), QKeySequence(QStringLiteral("K")));
    EXPECT_FALSE(item->isChecked());
    EXPECT_FALSE(c().trackMetronome->isOn());
    item->trigger();
    EXPECT_TRUE(item->isChecked());
    EXPECT_TRUE(c().trackMetronome->isOn());
    EXPECT_TRUE(QSettings().value(QStringLiteral("Metronome")).toBool());

    start();
    EXPECT_TRUE(c().trackMetronome->isOn());
    EXPECT_TRUE(action("metronomeMenuItem")->isChecked());
    action("metronomeMenuItem")->trigger();
    EXPECT_FALSE(c().trackMetronome->isOn());
    EXPECT_FALSE(action("metronomeMenuItem")->isChecked());
}

TEST_F(TrackMetronomeWindow, TheCountInCountsABarAtTheTracksTempoAndSpeed) {
    const std::string waltz = dir_.file("waltz.wav");
    rz::test::makeClickTrack(waltz, {{120, 3, 8}});
    loadAnalysed(waltz);
    const double tempo = c().trackBeats->grid().tempo;
    ASSERT_NEAR(tempo, 120.0, 1.0);
    EXPECT_EQ(c().countIn->settings().clicks, 3);
    EXPECT_DOUBLE_EQ(c().countIn->settings().beatSeconds, 60.0 / tempo);

    action("actionSlower")->trigger();
    const double speed = std::fabs(c().rate);
    ASSERT_LT(speed, 1.0);
    EXPECT_DOUBLE_EQ(c().countIn->settings().beatSeconds, 60.0 / (tempo * speed));
}

}  // namespace
