/*
 * Turns each incoming message into a trigger and either gives it to the target being learnt or
 * sends it on to the target that holds it. Two maps from target name to trigger, one for actions
 * and one for continuous controls, hold the bindings; dispatch searches them by value. Each change
 * goes through one function that updates the map and the settings together, so the load has to
 * come first for changes to be kept.
 */
#include "midi/midi_bindings.h"

#include <QSettings>

#include "base/settings_keys.h"

namespace rz {
namespace {

constexpr int kPressed = 64;  // a controller at or above its middle: a pedal held down

// Must spell the same path as the group and child key that load reads, or a stored binding is not
// found at the next start.
QString keyOf(const MidiBindings::Target& target) {
    return settings::kMidiGroup +
           (target.continuous ? QLatin1String("/Controls/") : QLatin1String("/Actions/")) +
           target.name;
}

}  // namespace

// Keeps a pointer to `prefs`, which must therefore outlive any later change to a binding.
void MidiBindings::load(QSettings& prefs) {
    prefs_ = &prefs;
    actions_.clear();
    controls_.clear();
    for (const bool continuous : {false, true}) {
        prefs.beginGroup(settings::kMidiGroup +
                         (continuous ? QLatin1String("/Controls") : QLatin1String("/Actions")));
        for (const QString& name : prefs.childKeys()) {
            // A text that names no trigger (edited by hand) binds nothing.
            const std::optional<MidiTrigger> trigger =
                MidiTrigger::fromText(prefs.value(name).toString());
            if (trigger && (!continuous || trigger->kind == MidiKind::Controller)) {
                (continuous ? controls_ : actions_).insert(name, *trigger);
            }
        }
        prefs.endGroup();
    }
}

std::optional<MidiTrigger> MidiBindings::triggerOf(const Target& target) const {
    const QHash<QString, MidiTrigger>& map = target.continuous ? controls_ : actions_;
    const auto found = map.constFind(target.name);
    return found == map.constEnd() ? std::nullopt : std::optional<MidiTrigger>(*found);
}

void MidiBindings::learn(const Target& target) {
    learning_ = target;
    emit learningChanged();
}

void MidiBindings::cancelLearning() {
    if (learning_) {
        learning_.reset();
        emit learningChanged();
    }
}

void MidiBindings::forget(const Target& target) {
    store(target, std::nullopt);
}

void MidiBindings::store(const Target& target, const std::optional<MidiTrigger>& trigger) {
    QHash<QString, MidiTrigger>& map = target.continuous ? controls_ : actions_;
    if (trigger) {
        map.insert(target.name, *trigger);
    } else {
        map.remove(target.name);
    }
    if (prefs_ != nullptr) {
        if (trigger) {
            prefs_->setValue(keyOf(target), trigger->toText());
        } else {
            prefs_->remove(keyOf(target));
        }
    }
}

void MidiBindings::handle(const MidiMessage& message) {
    const std::optional<MidiTrigger> trigger = MidiTrigger::of(message);
    if (!trigger) {
        return;
    }
    // Channels count from 1, the array from 0. `last` is a reference, so the old value is copied
    // out before the new one overwrites it.
    int& last = lastValue_[trigger->channel - 1][trigger->number];
    const int previous = last;
    if (trigger->kind == MidiKind::Controller) {
        last = message.data2;
    }
    // The value was recorded above even for a message that is learnt: a pedal learnt at 127 does
    // not fire its new action by sending 127 again.
    if (learning_) {
        if (learning_->continuous && trigger->kind != MidiKind::Controller) {
            return;  // only a controller has values to drive it with
        }
        // A copy, since `learning_` is reset before the last use of the target.
        const Target target = *learning_;
        for (const bool continuous : {false, true}) {
            const QHash<QString, MidiTrigger>& map = continuous ? controls_ : actions_;
            for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
                const Target holder{continuous, it.key()};
                if (it.value() == *trigger && !(holder == target)) {
                    // Removes the entry `it` stands on, so the loop must not go on after it.
                    store(holder, std::nullopt);
                    emit taken(holder);
                    break;
                }
            }
        }
        store(target, trigger);
        learning_.reset();
        emit learnt(target, *trigger);
        emit learningChanged();
        return;
    }
    for (auto it = controls_.constBegin(); it != controls_.constEnd(); ++it) {
        if (it.value() == *trigger) {
            emit controlMoved(it.key(), message.data2);
            return;
        }
    }
    for (auto it = actions_.constBegin(); it != actions_.constEnd(); ++it) {
        if (it.value() != *trigger) {
            continue;
        }
        // With values 30, 70, 100, 20, only 70 fires. A first message at 64 or more fires too, as
        // unseen counts as -1.
        const bool pressed = trigger->kind != MidiKind::Controller ||
                             (message.data2 >= kPressed && previous < kPressed);
        if (pressed) {
            emit actionTriggered(it.key());
        }
        return;
    }
}

}  // namespace rz
