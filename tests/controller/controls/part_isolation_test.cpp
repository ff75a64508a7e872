// The Isolate panel in the real window: reached from the Controls menu and its key, its fields
// handed to the loaded movie (a band preset fills the edges, edges typed in are the user's own
// band), and each track's part heard kept and given back with its other settings.

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QMainWindow>
#include <QMenu>
#include <QSettings>
#include <QSpinBox>
#include <QTest>

#include "support/interface_fixture.h"
#include "support/media_fixtures.h"

namespace {

using rz::media::IsolationSettings;
using Pan = IsolationSettings::Pan;
using Channels = IsolationSettings::Channels;

constexpr int kBandGuitar = 2;  // the band field: off, bass, guitar, vocal, custom
constexpr int kBandCustom = 4;

class PartIsolationTest : public rz::test::InterfaceTest {
protected:
    void SetUp() override {
        rz::test::makeTone(media_.file("a.wav"), 440, 2.0);
        rz::test::makeTone(media_.file("b.wav"), 220, 2.0);
        start();
    }
    void open(const char* name) {
        c().openFiles({QString::fromStdString(media_.file(name))});
        ASSERT_NE(c().qtMovie, nullptr);
    }
    QAction* isolateItem() const {
        return c().mainWindow->findChild<QAction*>(QStringLiteral("actionIsolate"));
    }
    IsolationSettings heard() const { return c().qtMovie->isolation(); }

    rz::test::TempDir media_;
};

TEST_F(PartIsolationTest, ThePanelIsReachedFromTheControlsMenuAndItsKey) {
    QAction* item = isolateItem();
    ASSERT_NE(item, nullptr);
    auto* controls = c().mainWindow->findChild<QMenu*>(QStringLiteral("menuControls"));
    ASSERT_NE(controls, nullptr);
    EXPECT_TRUE(controls->actions().contains(item));
    EXPECT_EQ(item->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+I")));
    EXPECT_EQ(c().isolatePanel->windowTitle(), QStringLiteral("Isolate"));
    item->trigger();
    EXPECT_TRUE(c().isolatePanel->isVisible());
    item->trigger();
    EXPECT_FALSE(c().isolatePanel->isVisible());
}

TEST_F(PartIsolationTest, TheFieldsAreWhatTheMovieHears) {
    open("a.wav");
    EXPECT_TRUE(heard().neutral());
    EXPECT_FALSE(c().isolatePositionField->isEnabled()) << "nothing to place while off";

    c().isolatePanField->setCurrentIndex(static_cast<int>(Pan::kRemove));
    c().isolatePositionField->setValue(-0.4);
    c().isolateKeepBelowField->setValue(120);
    c().isolateChannelsField->setCurrentIndex(static_cast<int>(Channels::kMono));
    c().isolateBandField->setCurrentIndex(kBandGuitar);
    EXPECT_TRUE(c().isolatePositionField->isEnabled());
    EXPECT_EQ(c().isolateBandLowField->value(), 80);
    EXPECT_EQ(c().isolateBandHighField->value(), 1200);
    IsolationSettings want;
    want.pan = Pan::kRemove;
    want.panPosition = -0.4F;
    want.keepBelowHz = 120;
    want.channels = Channels::kMono;
    want.bandLowHz = 80;
    want.bandHighHz = 1200;
    EXPECT_EQ(heard(), want);

    // An edge typed in makes the band the user's own; a low edge above the high one is no band.
    c().isolateBandLowField->setValue(100);
    EXPECT_EQ(c().isolateBandField->currentIndex(), kBandCustom);
    EXPECT_EQ(heard().bandLowHz, 100);
    c().isolateBandLowField->setValue(5000);
    EXPECT_FALSE(heard().bandActive());

    // The next track starts with what the player has now while nothing is kept per track.
    open("b.wav");
    EXPECT_EQ(heard().pan, Pan::kRemove);
}

TEST_F(PartIsolationTest, EachTrackKeepsThePartHeard) {
    QSettings().setValue(QStringLiteral("RememberTrackSettings"), true);
    open("a.wav");
    c().isolatePanField->setCurrentIndex(static_cast<int>(Pan::kKeep));
    c().isolatePositionField->setValue(0.5);
    c().isolateBandField->setCurrentIndex(kBandGuitar);
    const IsolationSettings trackA = heard();
    ASSERT_EQ(trackA.pan, Pan::kKeep);

    // A track the database does not know is heard whole.
    open("b.wav");
    EXPECT_TRUE(heard().neutral());
    EXPECT_EQ(c().isolatePanField->currentIndex(), 0);
    EXPECT_EQ(c().isolateBandField->currentIndex(), 0);

    // After a restart too, the track comes back with its part, shown in the panel.
    c().applicationWillTerminate();
    stop();
    start();
    open("a.wav");
    EXPECT_EQ(heard(), trackA);
    EXPECT_EQ(c().isolatePanField->currentIndex(), static_cast<int>(Pan::kKeep));
    EXPECT_DOUBLE_EQ(c().isolatePositionField->value(), 0.5);
    EXPECT_EQ(c().isolateBandField->currentIndex(), kBandGuitar);
}

}  // namespace
