/*
 * Reduces raw messages to triggers (kind, channel, number) and converts triggers to and from the
 * text kept in the settings, and to a translated text for people. Both ways of making a trigger
 * here keep the channel within 1 to 16 and the number within 0 to 127, which the bindings rely on
 * when they index by them.
 */
#include "midi/midi_message.h"

#include <QCoreApplication>
#include <QStringList>

namespace rz {
namespace {

constexpr uint8_t kNoteOn = 0x90;
constexpr uint8_t kController = 0xB0;
constexpr uint8_t kProgram = 0xC0;
constexpr int kChannels = 16;
constexpr int kLargest = 127;

// Shared by toText and fromText. These words are in stored settings: change one and bindings saved
// with it no longer load.
const char* wordOf(MidiKind kind) {
    switch (kind) {
        case MidiKind::Note:
            return "note";
        case MidiKind::Controller:
            return "cc";
        case MidiKind::Program:
            return "program";
    }
    return "note";
}

}  // namespace

std::optional<MidiTrigger> MidiTrigger::of(const MidiMessage& message) {
    // The low four bits hold the channel from 0, so status 0x91 is a note on for channel 2.
    const int channel = (message.status & 0x0F) + 1;
    switch (message.status & 0xF0) {
        case kNoteOn:
            if (message.data2 == 0) {
                return std::nullopt;  // a note on at velocity 0 releases it
            }
            return MidiTrigger{MidiKind::Note, channel, message.data1 & kLargest};
        case kController:
            return MidiTrigger{MidiKind::Controller, channel, message.data1 & kLargest};
        case kProgram:
            return MidiTrigger{MidiKind::Program, channel, message.data1 & kLargest};
        default:
            return std::nullopt;
    }
}

std::optional<MidiTrigger> MidiTrigger::fromText(const QString& text) {
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() != 3) {
        return std::nullopt;
    }
    std::optional<MidiKind> kind;
    for (MidiKind k : {MidiKind::Note, MidiKind::Controller, MidiKind::Program}) {
        if (words[0] == QLatin1String(wordOf(k))) {
            kind = k;
        }
    }
    bool channelRead = false;
    bool numberRead = false;
    const int channel = words[1].toInt(&channelRead);
    const int number = words[2].toInt(&numberRead);
    // The flags matter because toInt gives 0 on failure: without them "note 1 x" would pass as
    // note 0.
    if (!kind || !channelRead || !numberRead || channel < 1 || channel > kChannels || number < 0 ||
        number > kLargest) {
        return std::nullopt;
    }
    return MidiTrigger{*kind, channel, number};
}

QString MidiTrigger::toText() const {
    return QStringLiteral("%1 %2 %3").arg(QLatin1String(wordOf(kind))).arg(channel).arg(number);
}

QString MidiTrigger::describe() const {
    static const char* const kNames[] = {"C",  "C#", "D",  "D#", "E",  "F",
                                         "F#", "G",  "G#", "A",  "A#", "B"};
    constexpr int kOctave = 12;
    switch (kind) {
        // Note 60 gives 60 % 12 = 0, "C", and 60 / 12 - 1 = 4, so C4; the range runs from C-1 (0)
        // to G9 (127).
        case MidiKind::Note:
            //: A MIDI note and its channel: "Note C4, channel 1".
            return QCoreApplication::translate("MidiTrigger", "Note %1, channel %2")
                .arg(QLatin1String(kNames[number % kOctave]) +
                     QString::number(number / kOctave - 1))
                .arg(channel);
        case MidiKind::Controller:
            return QCoreApplication::translate("MidiTrigger", "Controller %1, channel %2")
                .arg(number)
                .arg(channel);
        case MidiKind::Program:
            return QCoreApplication::translate("MidiTrigger", "Program %1, channel %2")
                .arg(number)
                .arg(channel);
    }
    return {};
}

}  // namespace rz
