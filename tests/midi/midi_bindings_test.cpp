// What a pedal's or a controller's message is bound to: the stored form of a trigger, a pedal
// on a controller acting once per press, learning that takes a trigger from what had it, and
// bindings kept in the settings and read back.

#include <gtest/gtest.h>

#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>

#include "midi/midi_bindings.h"

namespace {

using rz::MidiBindings;
using rz::MidiKind;
using rz::MidiMessage;
using rz::MidiTrigger;

// A stored trigger is text of three fields, the kind, the channel and the number, such as "note 1
// 60". The round trip uses the ends of the ranges: channels 1 and 16, numbers 0 and 127.
TEST(MidiTrigger, StoredFormReadsBackAndRefusesWhatNamesNoTrigger) {
    for (const MidiTrigger& trigger :
         {MidiTrigger{MidiKind::Note, 1, 60}, MidiTrigger{MidiKind::Controller, 16, 127},
          MidiTrigger{MidiKind::Program, 10, 0}}) {
        EXPECT_EQ(MidiTrigger::fromText(trigger.toText()), trigger)
            << trigger.toText().toStdString();
    }
    // Each text breaks one rule: empty, a field short, channel 0 or 17 outside 1 to 16, controller
    // 128 or -1 outside 0 to 127, an unknown kind, a word for a number, a field too many.
    for (const char* text : {"", "note 1", "note 0 60", "note 17 60", "cc 1 128", "cc 1 -1",
                             "pitch 1 3", "note one 60", "note 1 60 2"}) {
        EXPECT_EQ(MidiTrigger::fromText(QString::fromLatin1(text)), std::nullopt) << text;
    }
    EXPECT_EQ((MidiTrigger{MidiKind::Note, 2, 69}.describe()),
              QStringLiteral("Note A4, channel 2"));
}

TEST(MidiTrigger, ANoteReleasedOrAClockIsNoTrigger) {
    // The low four bits of the status count channels from 0 while a trigger counts from 1, so 0x93
    // is channel 4. Velocity 1 is the softest that still counts as a press.
    EXPECT_EQ(MidiTrigger::of({0x93, 60, 1}), (MidiTrigger{MidiKind::Note, 4, 60}));
    EXPECT_EQ(MidiTrigger::of({0xC0, 5, 0}), (MidiTrigger{MidiKind::Program, 1, 5}));
    // A note-on with velocity 0 is a release in MIDI, just like 0x80; 0xF8 is the clock and 0xE0 a
    // pitch bend.
    for (const MidiMessage& message : {MidiMessage{0x90, 60, 0}, MidiMessage{0x80, 60, 64},
                                       MidiMessage{0xF8, 0, 0}, MidiMessage{0xE0, 0, 64}}) {
        EXPECT_EQ(MidiTrigger::of(message), std::nullopt) << int(message.status);
    }
}

// Starts each test with bindings loaded from a fresh settings file and logs both signals as text.
// `dir_` must stay declared before `prefs_`, whose path is built from it.
class Bindings : public testing::Test {
protected:
    Bindings() : prefs_(dir_.filePath(QStringLiteral("prefs.conf")), QSettings::IniFormat) {
        bindings_.load(prefs_);
        QObject::connect(&bindings_, &MidiBindings::actionTriggered,
                         [this](const QString& name) { acted_.append(name); });
        QObject::connect(&bindings_, &MidiBindings::controlMoved,
                         [this](const QString& id, int value) {
                             moved_.append(id + QLatin1Char('=') + QString::number(value));
                         });
    }
    // The first message that suits the target becomes its trigger; one that doesn't suit leaves
    // the learning on.
    void learn(const MidiBindings::Target& target, const MidiMessage& message) {
        bindings_.learn(target);
        bindings_.handle(message);
    }

    QTemporaryDir dir_;
    QSettings prefs_;
    MidiBindings bindings_;
    QStringList acted_;
    QStringList moved_;
};

TEST_F(Bindings, APedalOnAControllerActsOnceAsItGoesDown) {
    learn({false, QStringLiteral("actionLoop")}, {0xB0, 64, 127});
    EXPECT_TRUE(acted_.isEmpty());  // the press learnt does not act
    // Released, pressed, held (a pedal that sends its value again), released, pressed.
    for (const uint8_t value : {0, 127, 100, 30, 64}) {
        // 30 counts as up and 64 as down, so only 127 and the final 64 are new presses: two
        // actions.
        bindings_.handle({0xB0, 64, value});
    }
    EXPECT_EQ(acted_, QStringList(2, QStringLiteral("actionLoop")));
    bindings_.handle({0xB1, 64, 0});
    bindings_.handle({0xB1, 64, 127});  // the same controller on another channel
    EXPECT_EQ(acted_.size(), 2);
}

TEST_F(Bindings, LearningTakesTheTriggerFromWhatHadItAndAControlWaitsForAController) {
    learn({false, QStringLiteral("actionPlayPause")}, {0xB0, 7, 10});
    QStringList lost;
    QObject::connect(&bindings_, &MidiBindings::taken,
                     [&](const MidiBindings::Target& from) { lost.append(from.name); });
    bindings_.learn({true, QStringLiteral("speed")});
    bindings_.handle({0x90, 60, 100});  // a note cannot drive the speed: still learning
    EXPECT_TRUE(bindings_.learning().has_value());
    // This value ends the learning and isn't passed on: `moved_` below holds 127 alone, without a
    // "speed=20".
    bindings_.handle({0xB0, 7, 20});
    EXPECT_FALSE(bindings_.learning().has_value());
    EXPECT_EQ(lost, QStringList{QStringLiteral("actionPlayPause")});
    EXPECT_EQ(bindings_.triggerOf({false, QStringLiteral("actionPlayPause")}), std::nullopt);

    bindings_.handle({0xB0, 7, 127});
    EXPECT_EQ(moved_, QStringList{QStringLiteral("speed=127")});
    EXPECT_TRUE(acted_.isEmpty());
}

TEST_F(Bindings, TheBindingsAreKeptAndWhatNamesNothingIsLeftOut) {
    learn({false, QStringLiteral("actionNextLoop")}, {0xC2, 3, 0});
    learn({true, QStringLiteral("pitch")}, {0xB0, 1, 0});
    learn({false, QStringLiteral("actionSetA")}, {0x90, 40, 1});
    bindings_.forget({false, QStringLiteral("actionSetA")});
    // Written past `bindings_`, straight into the settings: an unknown kind, then a readable
    // trigger of the wrong kind, since a control takes only a controller.
    prefs_.setValue(QStringLiteral("Midi/Actions/actionSetB"), QStringLiteral("knob 1 2"));
    prefs_.setValue(QStringLiteral("Midi/Controls/speed"), QStringLiteral("note 1 2"));

    // No save is called before this second object loads, so learning and forgetting must
    // themselves have updated `prefs_`.
    MidiBindings again;
    again.load(prefs_);
    // 0xC2 is channel 3 and its first data byte the program, hence 3 and 3.
    EXPECT_EQ(again.triggerOf({false, QStringLiteral("actionNextLoop")}),
              (MidiTrigger{MidiKind::Program, 3, 3}));
    EXPECT_EQ(again.triggerOf({true, QStringLiteral("pitch")}),
              (MidiTrigger{MidiKind::Controller, 1, 1}));
    for (const MidiBindings::Target& none :
         {MidiBindings::Target{false, QStringLiteral("actionSetA")},
          MidiBindings::Target{false, QStringLiteral("actionSetB")},
          MidiBindings::Target{true, QStringLiteral("speed")}}) {
        EXPECT_EQ(again.triggerOf(none), std::nullopt) << none.name.toStdString();
    }
}

}  // namespace
