#include "controller/features/key_bindings.h"

#include <QAction>
#include <QSettings>

#include "base/settings_keys.h"

namespace rz {
namespace {

QString keyOf(const QAction* action) {
    return settings::kKeysGroup + QLatin1Char('/') + action->objectName();
}

}  // namespace

void KeyBindings::attach(QSettings& prefs, const QList<QAction*>& actions) {
    prefs_ = &prefs;
    for (QAction* action : actions) {
        if (action->objectName().isEmpty() || defaults_.contains(action)) {
            continue;
        }
        actions_.append(action);
        defaults_.insert(action, action->shortcut());
        const QString key = keyOf(action);
        if (prefs_->contains(key)) {
            // A text that names no key (edited by hand) leaves the item with none.
            action->setShortcut(QKeySequence::fromString(prefs_->value(key).toString(),
                                                         QKeySequence::PortableText));
        }
    }
}

QList<QAction*> KeyBindings::actions() const {
    QList<QAction*> alive;
    for (const QPointer<QAction>& action : actions_) {
        if (!action.isNull()) {
            alive.append(action.data());
        }
    }
    return alive;
}

QKeySequence KeyBindings::defaultKey(const QAction* action) const {
    return defaults_.value(action);
}

QAction* KeyBindings::holderOf(const QKeySequence& key, const QAction* except) const {
    if (key.isEmpty()) {
        return nullptr;
    }
    for (QAction* action : actions()) {
        if (action != except && action->shortcuts().contains(key)) {
            return action;
        }
    }
    return nullptr;
}

void KeyBindings::setKey(QAction* action, const QKeySequence& key) {
    if (prefs_ == nullptr || !defaults_.contains(action)) {
        return;
    }
    action->setShortcut(key);
    // Only a choice that differs from the interface file is kept, so that an item the user
    // left alone follows the file's key in a later version.
    if (key == defaults_.value(action)) {
        prefs_->remove(keyOf(action));
    } else {
        prefs_->setValue(keyOf(action), key.toString(QKeySequence::PortableText));
    }
    emit keysChanged();
}

void KeyBindings::restoreDefaults() {
    if (prefs_ == nullptr) {
        return;
    }
    for (QAction* action : actions()) {
        action->setShortcut(defaults_.value(action));
    }
    prefs_->remove(settings::kKeysGroup);
    emit keysChanged();
}

}  // namespace rz
