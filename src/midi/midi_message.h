#pragma once

// A MIDI message of up to three bytes, and what a pedal or a controller sends that can be bound
// to something: a note, a controller or a program change, on its channel. Any thread.

#include <cstdint>
#include <optional>

#include <QString>

namespace rz {

struct MidiMessage {
    uint8_t status = 0;
    uint8_t data1 = 0;
    uint8_t data2 = 0;
};

enum class MidiKind { Note, Controller, Program };

struct MidiTrigger {
    MidiKind kind = MidiKind::Note;
    int channel = 1;  // 1 to 16, as a device's panel counts them
    int number = 0;   // the note, the controller or the program, 0 to 127

    friend bool operator==(const MidiTrigger&, const MidiTrigger&) = default;

    // What a message is, if it is a note struck (not released), a controller's move or a
    // program change.
    static std::optional<MidiTrigger> of(const MidiMessage& message);
    // The stored form, "note 1 60", "cc 1 64", "program 1 3"; none for another text.
    static std::optional<MidiTrigger> fromText(const QString& text);
    QString toText() const;
    // As the user reads it: "Note C4, channel 1", "Controller 64, channel 1".
    QString describe() const;
};

}  // namespace rz
