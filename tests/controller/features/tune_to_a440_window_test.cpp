// Controls > Tune to A440 in the real window, offscreen: on a track played 17 cents sharp, the
// pitch control goes to about -17 cents through the pitch slider's action (the slider, the
// button's title and the movie agree); with no tuning known the item is disabled.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QAction>
#include <QTableView>
#include <QTest>

#include "support/interface_fixture.h"
#include "support/media_fixtures.h"
#include "support/midi_render.h"
#include "ui/float_slider.h"

namespace {

constexpr int kDeadlineMs = 60000;  // for any one wait; generous for sanitizer builds under load

class TuneToA440Window : public rz::test::InterfaceTest {
protected:
    void SetUp() override { start(); }
    QAction* tune() const {
        return c().playList->window()->findChild<QAction*>(QStringLiteral("actionTuneToA440"));
    }
    rz::test::TempDir dir_;
};

TEST_F(TuneToA440Window, UndoesTheTracksTuningThroughThePitchControl) {
    ASSERT_NE(tune(), nullptr);
    EXPECT_FALSE(tune()->isEnabled()) << "no track, no tuning";

    // Sustained piano triads, C F G C, shifted 17 cents up as an old recording might be.
    std::vector<rz::test::MidiNote> notes;
    const std::vector<std::vector<int>> chords = {
        {60, 64, 67}, {60, 65, 69}, {59, 62, 67}, {60, 64, 67}};
    for (std::size_t bar = 0; bar < 2 * chords.size(); ++bar) {
        for (const int key : chords[bar % chords.size()]) {
            notes.push_back({double(bar) * 2.0, 1.9, key, 80, 0});
        }
    }
    rz::test::renderMidi(dir_, notes, {{0, 0}}, 44100, 17.0);
    c().loadFile(QString::fromStdString(dir_.file("shifted.wav")), true);
    ASSERT_NE(c().qtMovie, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !c().trackBeats->analysing(); }, kDeadlineMs));
    ASSERT_TRUE(c().trackHarmony->tuningCents());
    EXPECT_NEAR(*c().trackHarmony->tuningCents(), 17.0, 3.0);
    ASSERT_TRUE(tune()->isEnabled());

    tune()->trigger();
    const double expected = -*c().trackHarmony->tuningCents();
    EXPECT_NEAR(c().pitch, expected, 0.01);
    EXPECT_NEAR(c().pitchSlider->doubleValue(), c().pitch, 0.01);
    EXPECT_NEAR(c().qtMovie->pitchCents(), c().pitch, 0.01);
    EXPECT_EQ(c().pitchResetButton->text(),
              QString::number(static_cast<int>(c().pitch)));  // the title truncates
}

}  // namespace
