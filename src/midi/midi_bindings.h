#pragma once

// What the pedals and controllers are bound to: a note, a controller or a program change to a
// menu item (by its object name), or a controller whose value drives a continuous control (by
// its id). One trigger drives one thing. A binding is learnt from the next message that comes
// ("press the pedal now") and kept in the settings (settings::kMidiGroup). GUI thread.

#include <array>
#include <optional>

#include <QHash>
#include <QObject>
#include <QString>

#include "midi/midi_message.h"

class QSettings;

namespace rz {

class MidiBindings : public QObject {
    Q_OBJECT

public:
    // A menu item's object name, or a continuous control's id.
    struct Target {
        bool continuous = false;
        QString name;
        friend bool operator==(const Target&, const Target&) = default;
    };

    using QObject::QObject;

    // The bindings kept in `prefs`, which keeps every later change.
    void load(QSettings& prefs);

    std::optional<MidiTrigger> triggerOf(const Target& target) const;
    // The next note, controller or program change is bound to `target` (a continuous control
    // takes only a controller), taken from whatever had it.
    void learn(const Target& target);
    void cancelLearning();
    std::optional<Target> learning() const { return learning_; }
    void forget(const Target& target);

    // A message that came in: learnt, or sent on as what it is bound to.
    void handle(const MidiMessage& message);

signals:
    void learnt(const rz::MidiBindings::Target& target, const rz::MidiTrigger& trigger);
    // The target that lost its trigger to another.
    void taken(const rz::MidiBindings::Target& from);
    void learningChanged();
    // A bound note or program change came, or a bound controller went up past its middle.
    void actionTriggered(const QString& name);
    // A bound controller's value, 0 to 127.
    void controlMoved(const QString& id, int value);

private:
    void store(const Target& target, const std::optional<MidiTrigger>& trigger);

    QSettings* prefs_ = nullptr;
    QHash<QString, MidiTrigger> actions_;
    QHash<QString, MidiTrigger> controls_;
    std::optional<Target> learning_;
    // Each channel's controllers as last seen, so that a pedal on a controller acts once as it
    // goes down; -1 before its first message.
    std::array<std::array<int, 128>, 16> lastValue_ = [] {
        std::array<std::array<int, 128>, 16> unseen{};
        for (auto& channel : unseen) {
            channel.fill(-1);
        }
        return unseen;
    }();
};

}  // namespace rz
