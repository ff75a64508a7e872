// MIDI through the real window: a pedal on a virtual port of a JACK server of the test's own
// (its dummy back-end), chosen in the Keys pane, learnt for Play / Pause and for the speed, and
// unplugged and plugged in again. Every wait is on what the window shows or does.

#include <gtest/gtest.h>

#include <cmath>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>

#include "midi/midi_inputs.h"
#include "prefs_fixture.h"
#include "support/jack_server.h"
#include "support/media_fixtures.h"
#include "ui/float_slider.h"

namespace {

constexpr int kWaitMs = 20000;  // for any one wait: a port is looked for twice a second
constexpr uint8_t kNoteOn = 0x90;
constexpr uint8_t kNoteOff = 0x80;
constexpr uint8_t kController = 0xB0;
constexpr uint8_t kPedalNote = 60;
constexpr uint8_t kExpression = 11;

class MidiPaneTest : public rz::test::PrefsTest {
protected:
    void SetUp() override {
        if (!jack_.start()) {
            GTEST_SKIP() << "no JACK server of the test's own: " << jack_.why();
        }
        ASSERT_TRUE(jack_.plugPedal()) << jack_.why();
    }
    // The player's clients leave the server before it ends.
    void TearDown() override { stop(); }
    QString pedal() const { return QString::fromStdString(jack_.pedalPort()); }
    void loadTone() {
        rz::test::makeTone(media_.file("tone.wav"), 440, 20.0);
        c().loadFile(QString::fromStdString(media_.file("tone.wav")), true);
        ASSERT_NE(c().qtMovie, nullptr);
        c().playList->selectRow(0);
    }
    void openKeysPane() {
        choosePreferences();
        clickItem(c().keysToolbarItem);
        ASSERT_TRUE(c().keysPrefView->isVisible());
    }
    // Chooses the pedal in the input list once it shows there, and waits until it is open.
    void choosePedal() {
        auto* input = control<QComboBox>("midiInputField");
        ASSERT_TRUE(QTest::qWaitFor([&] { return input->findData(pedal()) >= 0; }, kWaitMs));
        input->setCurrentIndex(input->findData(pedal()));
        emit input->activated(input->currentIndex());
        ASSERT_TRUE(pedalOpen());
    }
    bool pedalOpen() const {
        return QTest::qWaitFor([&] { return c().midiInputs->openPorts().contains(pedal()); },
                               kWaitMs);
    }
    QTreeWidgetItem* row(const QString& text) const {
        auto found = control<QTreeWidget>("keysTable")
                         ->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        EXPECT_EQ(found.size(), 1) << text.toStdString();
        return found.value(0);
    }
    // Learns the row's binding from what the pedal sends.
    void learn(const QString& text, uint8_t status, uint8_t data1, uint8_t data2) {
        control<QTreeWidget>("keysTable")->setCurrentItem(row(text));
        auto* learnButton = control<QPushButton>("learnMidiButton");
        ASSERT_TRUE(learnButton->isEnabled());
        QTest::mouseClick(learnButton, Qt::LeftButton);
        ASSERT_TRUE(learnButton->isChecked());
        jack_.send(status, data1, data2);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !learnButton->isChecked(); }, kWaitMs));
    }
    bool playingBecomes(bool playing) const {
        return QTest::qWaitFor([&] { return c().isPlaying == playing; }, kWaitMs);
    }

    rz::test::JackTestServer jack_{home_.path().toStdString()};
    rz::test::TempDir media_;
};

TEST_F(MidiPaneTest, ALearntNotePlaysAndPausesAndIsKeptForTheNextStart) {
    start();
    loadTone();
    openKeysPane();
    choosePedal();
    learn(QStringLiteral("Play / Pause"), kNoteOn, kPedalNote, 100);
    EXPECT_EQ(row(QStringLiteral("Play / Pause"))->text(2), QStringLiteral("Note C4, channel 1"));
    EXPECT_TRUE(control<QLabel>("midiStatusLabel")->text().contains(QStringLiteral("Note C4")));
    EXPECT_FALSE(c().isPlaying);  // the press that was learnt does not act

    jack_.send(kNoteOff, kPedalNote, 0);  // a release does nothing
    jack_.send(kNoteOn, kPedalNote, 90);
    EXPECT_TRUE(playingBecomes(true));
    jack_.send(kNoteOn, kPedalNote, 90);
    EXPECT_TRUE(playingBecomes(false));
    jack_.send(kNoteOn, kPedalNote + 1, 90);  // another note is bound to nothing
    jack_.send(kNoteOn, kPedalNote, 90);
    EXPECT_TRUE(playingBecomes(true));
    EXPECT_EQ(QSettings().value(QStringLiteral("Midi/Actions/actionPlayPause")).toString(),
              QStringLiteral("note 1 60"));

    stop();
    start();
    loadTone();
    ASSERT_TRUE(pedalOpen());
    jack_.send(kNoteOn, kPedalNote, 90);
    EXPECT_TRUE(playingBecomes(true));
}

TEST_F(MidiPaneTest, ALearntControllerMovesTheSpeedAsTheSliderWould) {
    start();
    loadTone();
    openKeysPane();
    choosePedal();
    learn(QStringLiteral("Speed"), kController, kExpression, 64);
    EXPECT_EQ(row(QStringLiteral("Speed"))->text(2), QStringLiteral("Controller 11, channel 1"));
    struct Move {
        uint8_t value;
        float rate;
    };
    // The controller's bottom, top and middle: the slowest, the fastest and normal speed.
    for (const Move& move : {Move{0, 0.35F}, Move{127, 2.5F}, Move{64, 1.0F}, Move{32, 0.675F}}) {
        SCOPED_TRACE(move.value);
        jack_.send(kController, kExpression, move.value);
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return std::abs(c().rate - move.rate) < 1e-3F; }, kWaitMs))
            << c().rate;
        EXPECT_NEAR(c().qtMovie->rate(), c().isPlaying ? move.rate : 0.0F, 1e-3F);
    }
    EXPECT_NEAR(c().speedSlider->doubleValue(), 0.675, 1e-3);
}

TEST_F(MidiPaneTest, APedalUnpluggedAndPluggedInAgainIsTakenAgain) {
    QSettings settings;
    settings.setValue(QStringLiteral("Midi/Input"), pedal());
    settings.setValue(QStringLiteral("Midi/Actions/actionPlayPause"), QStringLiteral("note 1 60"));
    settings.sync();
    start();
    loadTone();
    ASSERT_TRUE(pedalOpen());

    jack_.unplugPedal();
    ASSERT_TRUE(QTest::qWaitFor([&] { return c().midiInputs->openPorts().isEmpty(); }, kWaitMs));
    openKeysPane();
    auto* input = control<QComboBox>("midiInputField");
    EXPECT_TRUE(input->currentText().contains(pedal())) << input->currentText().toStdString();

    ASSERT_TRUE(jack_.plugPedal()) << jack_.why();
    ASSERT_TRUE(pedalOpen());
    jack_.send(kNoteOn, kPedalNote, 90);
    EXPECT_TRUE(playingBecomes(true));
}

}  // namespace
