#pragma once

// The keys of the menus' items as the user chose them. Each item keeps the key its interface
// file gave it unless the user gave it another or none; the choice is stored at once in the
// settings (settings::kKeysGroup) and is in effect at once. GUI thread.

#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>

class QAction;
class QSettings;

namespace rz {

class KeyBindings : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The items to bind, each known by its object name (one without a name is left as it is),
    // with the settings that keep their keys. The key each has now is its default; the stored
    // keys are applied.
    void attach(QSettings& prefs, const QList<QAction*>& actions);
    QList<QAction*> actions() const;

    QKeySequence defaultKey(const QAction* action) const;
    // The item other than `except` that has `key`, or none.
    QAction* holderOf(const QKeySequence& key, const QAction* except = nullptr) const;
    // Gives `action` the key (an empty one takes its key away) and stores it.
    void setKey(QAction* action, const QKeySequence& key);
    // Every item gets its interface file's key back; nothing of the user's stays stored.
    void restoreDefaults();

signals:
    // Some item's key changed.
    void keysChanged();

private:
    QSettings* prefs_ = nullptr;
    QList<QPointer<QAction>> actions_;
    QHash<const QAction*, QKeySequence> defaults_;
};

}  // namespace rz
